#include "imaging/TFixedStreamAdapter.h"

#include <new>

namespace zorvanta {

Status TFixedStreamAdapter::Write(const void* data, std::size_t size, std::size_t* written) {
    if (written != nullptr)
        *written = 0;
    if (size == 0)
        return Status::Ok;
    if (data == nullptr)
        return Status::InvalidParameter;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    try {
        memory_.insert(memory_.end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
    if (written != nullptr)
        *written = size;
    return Status::Ok;
}

Status TFixedStreamAdapter::Stat(StreamStat* stat, std::uint32_t) {
    if (stat == nullptr)
        return Status::InvalidParameter;
    *stat = MakeMemoryStreamStat(memory_.size());
    return Status::Ok;
}

} // namespace zorvanta
