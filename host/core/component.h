// A component created from a bundle's factory and initialized with the bundle's host
// context; terminated and released when it goes. It keeps the bundle loaded, so the
// module's code cannot be unloaded under it. Main thread only.
#pragma once

#include "bundle.h"
#include "errors.h"
#include "text.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace zthost {

// T: the interface the component is created as; it must derive from IPluginBase
// (IComponent, IEditController) and declare its iid.
template <typename T>
class Component
{
    static_assert(std::is_base_of<Steinberg::IPluginBase, T>::value,
                  "a component is initialized and terminated through IPluginBase");

public:
    // Creates and initializes the class; throws Error naming the call that failed.
    Component(const Bundle& bundle, const VST3::Hosting::ClassInfo& cls)
        : keepAlive(bundle.keepAlive()), label(cls.category() + " '" + cls.name() + "'")
    {
        Steinberg::tresult result = Steinberg::kResultFalse;
        object = bundle.factory().template createInstance<T>(cls.ID(), &result);
        if (!object)
            throw Error("createInstance of " + label + " failed: " + resultName(result));
        result = object->initialize(bundle.hostContext());
        if (result != Steinberg::kResultOk)
            throw Error("initialize of " + label + " failed: " + resultName(result));
        initialized = true;
    }

    ~Component() { terminate(); }

    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    T* get() const { return object.get(); }
    T* operator->() const { return object.get(); }

    // Another interface of the same object, or nullptr when it has none.
    template <typename I>
    Steinberg::IPtr<I> query() const
    {
        return Steinberg::FUnknownPtr<I>(object.get());
    }

    // Terminates now and says how that went; afterwards (and at destruction) it does
    // nothing more. The object itself stays until the component goes.
    Steinberg::tresult terminate()
    {
        if (!initialized)
            return Steinberg::kResultOk;
        initialized = false;
        return object->terminate();
    }

    // "Component Controller Class 'Name'": for messages about this component.
    const std::string& description() const { return label; }

private:
    // Declared first, destroyed last: the module stays loaded until the object is released.
    std::shared_ptr<const void> keepAlive;
    std::string label;
    Steinberg::IPtr<T> object;
    bool initialized = false;
};

} // namespace zthost
