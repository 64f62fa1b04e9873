#include "platform/time/routine.h"

#include <mutex>
#include <new>

namespace platform::time::detail {
namespace {

// Frames are rounded up to 64 bytes; frames up to 4 KiB are kept when freed. Under the
// address sanitizer every frame goes to the heap, so that a use after the end is caught.
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 64;

struct FramePool {
    std::mutex mutex;
    void* free[kClasses] = {};
};
FramePool& Pool() {
    static FramePool* pool = new FramePool();  // frames may be freed after statics are gone
    return *pool;
}
std::size_t ClassOf(std::size_t size) { return size == 0 ? 1 : (size + kGranule - 1) / kGranule; }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

}  // namespace

void* AllocateFrame(std::size_t size) {
    const std::size_t cls = ClassOf(size);
    if (!kPooled || cls >= kClasses) return ::operator new(size);
    FramePool& pool = Pool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (void* frame = pool.free[cls]) {
            pool.free[cls] = *static_cast<void**>(frame);
            return frame;
        }
    }
    return ::operator new(cls* kGranule);
}

void FreeFrame(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    const std::size_t cls = ClassOf(size);
    if (!kPooled || cls >= kClasses) {
        ::operator delete(frame);
        return;
    }
    FramePool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    *static_cast<void**>(frame) = pool.free[cls];
    pool.free[cls] = frame;
}

}  // namespace platform::time::detail
