#pragma once

#include <cstdint>

// What the mic-card picture window ("card_widget") takes of the engine's answers about the own card's
// pictures. The room view hands it the answers it receives while that window is registered.
class ICardPictureAnswers
{
public:
    virtual void on_delete_result(uint32_t picture, bool succeeded) = 0;
    virtual void on_upload_result(uint32_t picture, bool succeeded) = 0;

protected:
    ~ICardPictureAnswers() = default;
};
