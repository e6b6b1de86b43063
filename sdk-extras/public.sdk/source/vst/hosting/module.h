// Host side of a VST 3 module: loading a bundle's shared library the way a DAW does,
// and a value-type view of its class factory. Main thread only: modules are loaded,
// queried and unloaded from the host's user-interface thread.
#pragma once

#include "public.sdk/source/vst/utility/uid.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VST3 {
namespace Hosting {

// The factory's vendor record with its strings made safe (always terminated).
class FactoryInfo
{
public:
    using PFactoryInfo = Steinberg::PFactoryInfo;

    FactoryInfo() noexcept = default;
    explicit FactoryInfo(const PFactoryInfo& info) noexcept;

    std::string vendor() const;
    std::string url() const;
    std::string email() const;
    Steinberg::int32 flags() const noexcept { return info.flags; }
    bool classesDiscardable() const noexcept;
    bool licenseCheck() const noexcept;
    bool componentNonDiscardable() const noexcept;
    bool unicode() const noexcept;

    const PFactoryInfo& get() const noexcept { return info; }

private:
    PFactoryInfo info{};
};

// One class record, from whichever of the three record versions the factory offers;
// fields the older versions lack stay empty.
class ClassInfo
{
public:
    using SubCategories = std::vector<std::string>;

    ClassInfo() noexcept = default;
    explicit ClassInfo(const Steinberg::PClassInfo& info);
    explicit ClassInfo(const Steinberg::PClassInfo2& info);
    explicit ClassInfo(const Steinberg::PClassInfoW& info);

    const UID& ID() const noexcept { return data.classID; }
    int32_t cardinality() const noexcept { return data.cardinality; }
    const std::string& category() const noexcept { return data.category; }
    const std::string& name() const noexcept { return data.name; }
    const std::string& vendor() const noexcept { return data.vendor; }
    const std::string& version() const noexcept { return data.version; }
    const std::string& sdkVersion() const noexcept { return data.sdkVersion; }
    const SubCategories& subCategories() const noexcept { return data.subCategories; }
    // The sub-categories joined with '|', as the factory reported them.
    std::string subCategoriesString() const;
    Steinberg::uint32 classFlags() const noexcept { return data.classFlags; }

    struct Data
    {
        UID classID;
        int32_t cardinality = 0;
        std::string category;
        std::string name;
        std::string vendor;
        std::string version;
        std::string sdkVersion;
        SubCategories subCategories;
        Steinberg::uint32 classFlags = 0;
    };
    const Data& get() const noexcept { return data; }
    Data& get() noexcept { return data; }

private:
    // The fields records of version 2 and the Unicode version share.
    template <typename Info>
    void takeVersion2Fields(const Info& info);
    void parseSubCategories(const std::string& text);

    Data data;
};

// The module's IPluginFactory, asked through the newest interface it answers to.
// Copies share the same factory reference.
class PluginFactory
{
public:
    using ClassInfos = std::vector<ClassInfo>;
    using PluginFactoryPtr = Steinberg::IPtr<Steinberg::IPluginFactory>;

    explicit PluginFactory(const PluginFactoryPtr& factory) noexcept;

    // Hands the host context to a factory that has IPluginFactory3; kNoInterface for
    // older factories, which have no such call.
    Steinberg::tresult setHostContext(Steinberg::FUnknown* context) const noexcept;

    FactoryInfo info() const noexcept;
    uint32_t classCount() const noexcept;
    ClassInfos classInfos() const;

    // A new instance of the class asked for its interface T, or nullptr. The factory's
    // answer goes to *result when given, so a host can say why creation failed.
    template <typename T>
    Steinberg::IPtr<T> createInstance(const UID& classID,
                                      Steinberg::tresult* result = nullptr) const noexcept;

    const PluginFactoryPtr& get() const noexcept { return factory; }

private:
    PluginFactoryPtr factory;
};

// A loaded module. Loading runs the platform's entry function and fetches the factory;
// destruction releases the factory, runs the exit function and unloads the library,
// so nothing created from the factory may outlive it.
class Module
{
public:
    using Ptr = std::shared_ptr<Module>;

    // Loads the bundle at path (a directory "<name>.vst3"). On failure returns nullptr
    // and says in errorDescription what failed; never throws for a bad module.
    static Ptr create(const std::string& path, std::string& errorDescription);

    virtual ~Module() noexcept = default;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The bundle's file name ("<name>.vst3") and its path as given.
    const std::string& getName() const noexcept { return name; }
    const std::string& getPath() const noexcept { return path; }
    const PluginFactory& getFactory() const noexcept { return factory; }

protected:
    Module() = default;
    virtual bool load(const std::string& path, std::string& errorDescription) = 0;

    PluginFactory factory{nullptr};
    std::string name;
    std::string path;
};

template <typename T>
Steinberg::IPtr<T> PluginFactory::createInstance(const UID& classID,
                                                 Steinberg::tresult* result) const noexcept
{
    T* object = nullptr;
    Steinberg::tresult answer = Steinberg::kNoInterface;
    if (factory)
        answer = factory->createInstance(classID.data(), T::iid, reinterpret_cast<void**>(&object));
    if (result)
        *result = answer;
    // After a failure the pointer is left alone: a factory that failed may have left
    // anything in it, and releasing that could crash the host.
    if (answer == Steinberg::kResultOk && object)
        return Steinberg::owned(object);
    return nullptr;
}

} // namespace Hosting
} // namespace VST3
