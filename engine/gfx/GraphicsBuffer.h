#pragma once
// GraphicsBuffer: a GPU buffer of fixed-size records, either structured (read by shaders as a storage block
// of the same name as the property it is set under) or indirect draw arguments. The CPU copy is the truth;
// the GPU buffer is made and filled from it on first use after a change, and rebuilt after a lost context.
// Only the bytes changed since the last upload go up again (one range spanning every change), so a big buffer
// whose few records change uploads only those. Without a device only the CPU copy exists. Sizes are computed
// in 64 bits.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace eng {

class GraphicsBuffer {
public:
    enum class Target { Structured = 1, IndirectArguments = 2 };

    // Throws std::invalid_argument for a count or stride below 1, a stride that is not a multiple of 4, or a
    // total above kMaxBytes.
    GraphicsBuffer(Target target, int count, int stride);
    ~GraphicsBuffer();
    GraphicsBuffer(const GraphicsBuffer&) = delete;
    GraphicsBuffer& operator=(const GraphicsBuffer&) = delete;

    // The largest buffer made (the smallest storage-block limit a GL 4.5 driver here offers).
    static constexpr std::uint64_t kMaxBytes = 128ull * 1024ull * 1024ull;
    // The largest buffer a shader storage block may see: kMaxBytes, or less when the device says so.
    static std::uint64_t MaxStorageBlockBytes();

    // One record of an indexed indirect draw (index count, instance count, first index, base vertex, base
    // instance), 20 bytes; an arguments buffer holds one per draw.
    struct IndirectDrawIndexedArgs {
        std::uint32_t indexCountPerInstance = 0;
        std::uint32_t instanceCount = 0;
        std::uint32_t startIndex = 0;
        std::int32_t baseVertex = 0;
        std::uint32_t startInstance = 0;
    };

    Target target() const { return target_; }
    int count() const { return count_; }
    int stride() const { return stride_; }
    std::uint64_t sizeBytes() const {
        return static_cast<std::uint64_t>(count_) * static_cast<std::uint64_t>(stride_);
    }

    // Copies whole records into the buffer from record `first` on; throws std::out_of_range when they do not
    // fit.
    template <class T>
    void SetData(std::span<const T> records, int first = 0) {
        SetBytes(records.data(), records.size() * sizeof(T), static_cast<std::uint64_t>(first) * stride_);
    }
    void SetBytes(const void* data, std::size_t bytes, std::uint64_t offset);
    std::span<const std::byte> data() const { return cpu_; }
    // The indirect record at `index`, from the CPU copy (zeros outside the buffer).
    IndirectDrawIndexedArgs ArgumentsAt(int index) const;
    // Changes made to the CPU copy, and uploads made to the GPU (tests check that an unchanged buffer is not
    // written or uploaded again).
    std::uint64_t version() const { return version_; }
    std::uint64_t uploadCount() const { return uploads_; }
    // Bytes the last upload sent (the changed range, or the whole buffer when the GPU buffer was made).
    std::uint64_t lastUploadBytes() const { return lastUploadBytes_; }

    // Frees the GPU buffer and the CPU copy; the buffer then holds nothing and draws skip it.
    void Release();
    bool IsValid() const { return !cpu_.empty(); }

    // GL name of the buffer, uploaded when stale; 0 without a device or after Release. Drawing code only.
    unsigned EnsureGpu();

    // Buffers alive in the process (tests check that owners release theirs).
    static int LiveCount();

private:
    Target target_;
    int count_ = 0;
    int stride_ = 0;
    std::vector<std::byte> cpu_;
    unsigned gl_ = 0;
    std::uint64_t glGeneration_ = 0;
    std::uint64_t version_ = 1;
    std::uint64_t uploaded_ = 0;
    std::uint64_t uploads_ = 0;
    std::uint64_t lastUploadBytes_ = 0;
    // Bytes changed since the last upload: [dirtyBegin_, dirtyEnd_).
    std::uint64_t dirtyBegin_ = 0;
    std::uint64_t dirtyEnd_ = 0;
};
static_assert(sizeof(GraphicsBuffer::IndirectDrawIndexedArgs) == 20);

}  // namespace eng
