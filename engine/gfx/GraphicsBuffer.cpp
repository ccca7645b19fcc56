/*
 * Holds records as bytes in main memory and mirrors them lazily into a GL buffer. SetBytes writes
 * the bytes, widens the dirty range and raises version_; EnsureGpu, called at draw time, compares
 * version_ with uploaded_ and sends that range. A new GraphicsDevice generation makes the GL name
 * meaningless, so EnsureGpu drops it, creates another and uploads everything.
 */
#include "engine/gfx/GraphicsBuffer.h"

#include "engine/gfx/GraphicsDevice.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

namespace eng {

namespace {
std::atomic<int> gLive{0};
}

GraphicsBuffer::GraphicsBuffer(Target target, int count, int stride)
    : target_(target), count_(count), stride_(stride) {
    if (count < 1)
        throw std::invalid_argument(fmt::format("A graphics buffer needs at least one record ({}).", count));
    if (stride < 1 || stride % 4 != 0)
        throw std::invalid_argument(
            fmt::format("A graphics buffer's stride must be a positive multiple of 4 ({}).", stride));
    if (sizeBytes() > kMaxBytes)
        throw std::invalid_argument(fmt::format(
            "A graphics buffer of {} x {} bytes exceeds the {} byte limit.", count, stride, kMaxBytes));
    cpu_.assign(static_cast<std::size_t>(sizeBytes()), std::byte{0});
    // Counted last, because a constructor that throws never reaches the destructor's matching
    // decrement.
    ++gLive;
}

GraphicsBuffer::~GraphicsBuffer() {
    Release();
    --gLive;
}

void GraphicsBuffer::SetBytes(const void* data, std::size_t bytes, std::uint64_t offset) {
    // Testing offset first keeps the subtraction from wrapping, and offset + bytes is never formed
    // before it is known to fit. A negative record index from SetData arrives as a huge offset and
    // is refused here.
    if (offset > cpu_.size() || bytes > cpu_.size() - offset)
        throw std::out_of_range(fmt::format("{} bytes at offset {} do not fit a graphics buffer of {} bytes.",
                                            bytes, offset, cpu_.size()));
    if (bytes == 0) return;
    std::memcpy(cpu_.data() + offset, data, bytes);
    if (dirtyEnd_ == dirtyBegin_) {
        dirtyBegin_ = offset;
        dirtyEnd_ = offset + bytes;
    } else {
        // One range covers all changes: writes to [0, 16) and [64, 80) give [0, 80), so the 48
        // bytes between go up too.
        dirtyBegin_ = std::min<std::uint64_t>(dirtyBegin_, offset);
        dirtyEnd_ = std::max<std::uint64_t>(dirtyEnd_, offset + bytes);
    }
    ++version_;
}

void GraphicsBuffer::Release() {
    if (gl_ != 0 && glGeneration_ == GraphicsDevice::Generation() && GraphicsDevice::Available())
        glDeleteBuffers(1, &gl_);
    gl_ = 0;
    cpu_.clear();
    cpu_.shrink_to_fit();
}

unsigned GraphicsBuffer::EnsureGpu() {
    // Available() has to run before Generation() is read below, since it is the call that notices
    // a new context and advances the generation.
    if (cpu_.empty() || !GraphicsDevice::Available()) return 0;
    if (glGeneration_ != GraphicsDevice::Generation()) {
        gl_ = 0;  // made under a context that is gone
        glGeneration_ = GraphicsDevice::Generation();
    }
    if (gl_ == 0) {
        glCreateBuffers(1, &gl_);
        // The storage is immutable in size, and GL_DYNAMIC_STORAGE_BIT is what permits the later
        // glNamedBufferSubData calls.
        glNamedBufferStorage(gl_, static_cast<GLsizeiptr>(cpu_.size()), nullptr, GL_DYNAMIC_STORAGE_BIT);
        // A new GPU buffer takes the whole CPU copy.
        uploaded_ = 0;
        dirtyBegin_ = 0;
        dirtyEnd_ = cpu_.size();
    }
    if (uploaded_ != version_) {
        if (dirtyEnd_ > dirtyBegin_) {
            glNamedBufferSubData(gl_, static_cast<GLintptr>(dirtyBegin_),
                                 static_cast<GLsizeiptr>(dirtyEnd_ - dirtyBegin_), cpu_.data() + dirtyBegin_);
            ++uploads_;
            lastUploadBytes_ = dirtyEnd_ - dirtyBegin_;
        }
        dirtyBegin_ = dirtyEnd_ = 0;
        uploaded_ = version_;
    }
    return gl_;
}

GraphicsBuffer::IndirectDrawIndexedArgs GraphicsBuffer::ArgumentsAt(int index) const {
    IndirectDrawIndexedArgs record;
    const std::uint64_t offset = static_cast<std::uint64_t>(index) * sizeof(record);
    // With 40 bytes, index 1 ends at 40 and is read; index 2 would end at 60, so the zeroed record
    // is returned.
    if (index >= 0 && offset + sizeof(record) <= cpu_.size())
        std::memcpy(&record, cpu_.data() + offset, sizeof(record));
    return record;
}

std::uint64_t GraphicsBuffer::MaxStorageBlockBytes() {
    // 0 means not asked yet: a call without a device returns kMaxBytes and leaves the query for a
    // later call.
    static std::uint64_t device = 0;
    if (device == 0 && GraphicsDevice::Available()) {
        GLint64 size = 0;
        glGetInteger64v(GL_MAX_SHADER_STORAGE_BLOCK_SIZE, &size);
        device = size > 0 ? static_cast<std::uint64_t>(size) : kMaxBytes;
    }
    return device == 0 ? kMaxBytes : std::min(device, kMaxBytes);
}

int GraphicsBuffer::LiveCount() {
    return gLive.load();
}

}  // namespace eng
