/*
 * Take waits under the mutex until the pixels fit kPixelsAtOnce, or until nothing is in use, so an
 * oversized picture still runs alone. Give wakes every waiter.
 */
#include "exporter/render/pixel_budget.h"

#include "exporter/render/pdf_pictures.h"

void PixelBudget::Take(std::int64_t pixels) {
    std::unique_lock<std::mutex> hold(mutex_);
    freed_.wait(hold,
                [&] { return inUse_ == 0 || inUse_ + pixels <= picture_bounds::kPixelsAtOnce; });
    inUse_ += pixels;
}

void PixelBudget::Give(std::int64_t pixels) {
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        inUse_ -= pixels;
    }
    freed_.notify_all();
}
