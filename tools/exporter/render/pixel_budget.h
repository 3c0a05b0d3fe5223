#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// The pixels of the pictures being rendered at once, slides' and layers'
// alike, held to picture_bounds::kPixelsAtOnce (pdf_pictures.h): a thread
// waits before it starts a picture that would take them beyond the bound,
// unless none is being rendered.
class PixelBudget {
  public:
    void Take(std::int64_t pixels);
    void Give(std::int64_t pixels);

  private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::int64_t inUse_ = 0;
};
