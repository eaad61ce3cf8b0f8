/*
 * Plays a user from a queue of keys and records what the program shows. Barriers in the queue hold
 * back the keys behind them until nextKey is called with wait set. The show calls keep copies, so
 * a test can inspect the last screen after the caller's objects are gone.
 */
#include "support/ScriptedTerminal.h"

#include "core/Error.h"

namespace duplora {

ScriptedTerminal::ScriptedTerminal(const std::string& keys) {
    type(keys);
}

void ScriptedTerminal::type(const std::string& keys) {
    // Through unsigned char, byte 0xE9 becomes key 233, not a negative code where char is signed.
    for (char key : keys)
        keys_.push_back(static_cast<unsigned char>(key));
}

void ScriptedTerminal::typeWhenWaited(const std::string& keys) {
    keys_.push_back(kWaitBarrier);
    type(keys);
}

void ScriptedTerminal::pressWhenWaited(KeyCode key) {
    keys_.push_back(kWaitBarrier);
    press(key);
}

std::size_t ScriptedTerminal::keysLeft() const {
    std::size_t count = 0;
    // Barriers are not keys, so they are left out of the count.
    for (KeyCode key : keys_)
        count += key != kWaitBarrier;
    return count;
}

void ScriptedTerminal::press(KeyCode key) {
    keys_.push_back(key);
}

void ScriptedTerminal::press(std::initializer_list<KeyCode> keys) {
    for (KeyCode key : keys)
        keys_.push_back(key);
}

void ScriptedTerminal::show(const CellGrid& grid, CellPos cursor, bool cursorVisible) {
    grid_ = grid;
    cursor_ = cursor;
    cursorVisible_ = cursorVisible;
    showingPicture_ = false;
    ++showCount_;
}

void ScriptedTerminal::showPicture(const IndexedImage& picture) {
    // Refuses before anything is recorded, so the last picture and the counts stay as they were.
    if (refusePictures_)
        throw Error(ErrorNumber::IllegalFunctionCall);
    picturePixels_.assign(picture.pixels.begin(), picture.pixels.end());
    pictureWidth_ = picture.width;
    pictureHeight_ = picture.height;
    showingPicture_ = true;
    ++picturesShown_;
}

std::optional<KeyCode> ScriptedTerminal::nextKey(bool wait) {
    if (wait)
        ++waits_;
    else
        ++polls_;
    // A poll leaves the barrier in place; a wait removes it. After typeWhenWaited("ab"), a poll
    // gets nothing, a wait gets 'a', and the next poll gets 'b'.
    if (!keys_.empty() && keys_.front() == kWaitBarrier) {
        if (!wait)
            return std::nullopt;
        keys_.pop_front();
    }
    if (keys_.empty()) {
        if (wait)
            throw ScriptExhausted();
        return std::nullopt;
    }
    KeyCode key = keys_.front();
    keys_.pop_front();
    return key;
}

}  // namespace duplora
