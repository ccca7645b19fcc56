#pragma once
// Named profiling markers. A sampler names a region; a scope opens it on a command buffer (a GL debug group
// when the commands run) and closes it when the scope ends, also when an exception leaves the scope.

#include <string>
#include <string_view>

namespace eng {

class CommandBuffer;

class ProfilingSampler {
public:
    explicit ProfilingSampler(std::string name_) : name(std::move(name_)) {}
    std::string name;
};

class ProfilingScope {
public:
    ProfilingScope(CommandBuffer* commandBuffer, const ProfilingSampler& sampler);
    ~ProfilingScope();
    ProfilingScope(const ProfilingScope&) = delete;
    ProfilingScope& operator=(const ProfilingScope&) = delete;

private:
    CommandBuffer* commandBuffer_;
    std::string name_;
};

}  // namespace eng
