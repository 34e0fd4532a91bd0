#include "app/modules.h"

namespace corvan::engine::app {

namespace {
// Reception, requests and services join here as their modules arrive.
class ProgramModules final : public EngineModules {};
}  // namespace

std::unique_ptr<EngineModules> makeEngineModules() { return std::make_unique<ProgramModules>(); }

}  // namespace corvan::engine::app
