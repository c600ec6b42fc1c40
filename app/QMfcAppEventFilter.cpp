/*
 * Keeps one process-wide event filter, built on first request and torn down with the static
 * objects at exit. A mutex and a flag, shared by the getter and the holder's destructor, make
 * later requests return null.
 */
#include "app/QMfcAppEventFilter.h"

#include <memory>
#include <mutex>

namespace {

std::mutex filterMutex;
bool filterDestroyed = false;

struct FilterHolder
{
    std::unique_ptr<QMfcAppEventFilter> filter;

    ~FilterHolder()
    {
        std::lock_guard<std::mutex> lock(filterMutex);
        filter.reset();
        filterDestroyed = true;
    }
};

} // namespace

QMfcAppEventFilter::QMfcAppEventFilter() = default;

QMfcAppEventFilter::~QMfcAppEventFilter() = default;

bool QMfcAppEventFilter::nativeEventFilter(const QByteArray &, void *, long *)
{
    return false;
}

QMfcAppEventFilter *getAppEventFilter()
{
    std::lock_guard<std::mutex> lock(filterMutex);
    // Tested before the static holder is touched, since a destroyed holder must not be used again.
    if (filterDestroyed)
        return nullptr;
    static FilterHolder holder;
    if (!holder.filter)
        holder.filter = std::make_unique<QMfcAppEventFilter>();
    return holder.filter.get();
}
