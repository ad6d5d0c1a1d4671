/*
 * Registers a factory that creates an Application and detaches its pointer, handing the reference
 * to CoCreateInstance.
 */
#include "engine/automation/server.h"

#include "com/registry.h"
#include "engine/automation/application.h"

namespace hapchigi::automation {

void register_server() {
    com::register_class(kProgId, application_clsid, [] {
        return static_cast<IUnknown*>(com::make_object<Application>().detach());
    });
}

} // namespace hapchigi::automation
