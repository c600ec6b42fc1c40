// A stand-in desktop music player for the accompaniment tests: it runs, doing nothing, until it is ended.
#include <unistd.h>

int main()
{
    for (;;)
        pause();
}
