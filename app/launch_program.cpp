#include "app/product_app.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "framework/cad/view/app_services.h"
#include "framework/core/product.h"
#include "framework/core/registry.h"
#include "plat/message_box.h"
#include "plat/system.h"
#include "plat/types.h"

namespace {

constexpr const char kGroundwaterOnlyArgument[] = "-GWonly";

}  // namespace

std::string CQuarvelApp::GetProgramPath(const std::string& programName) const {
    const std::string fallback = GetProgramFolder() + programName;
    if (!registry_store()) return fallback;
    GKT_Registry registry(*registry_store());
    if (!registry.open_key(get_registry_key(GKT_KEY_ROOT), false, plat::KEY_READ)) return fallback;
    const std::string value = ProgramPathValue(programName);
    if (!registry.value_exists(value)) return fallback;
    return registry.read_string(value, fallback);
}

bool CQuarvelApp::LaunchProgram(const char* programName, const char* modelPath, const char* windowTag,
                                bool groundwaterOnly) {
    const std::string model = modelPath ? modelPath : "";
    const std::string tag = windowTag ? windowTag : "";
    // The channel cuts what it cannot carry: a cut path would open another file.
    const std::string command = plat::format_open_command(model);
    if (!tag.empty() && command.size() <= plat::max_execute_length && plat::is_running(tag, instance_folder_) &&
        plat::send_execute(tag, command, instance_folder_))
        return true;

    const std::string program = GetProgramPath(programName ? programName : "");
    std::vector<std::string> args{model};
    if (groundwaterOnly) args.emplace_back(kGroundwaterOnlyArgument);
    errno = 0;
    if (plat::start_process(program, args)) return true;
    const int error = errno;
    std::string text = "Could not start " + (program.empty() ? std::string(programName ? programName : "") : program);
    if (error != 0) text += std::string(": ") + std::strerror(error);
    plat::message_box(text, ProductTitle, plat::MB_OK | plat::MB_ICONERROR);
    return false;
}
