#pragma once

#include <string>

// What every fuzz target shares: log lines kept off stderr (a reader logs each refusal, and
// printing them would cost more than reading), and, for readers that build nodes and textures,
// the engine on a small headless screen with a scene running.
namespace fuzzhost {

// Captures log lines; call once from LLVMFuzzerInitialize.
void quietLogs();
// Boots the headless host and the director once. False when no GL is to be had (the target then
// reads without building).
bool bootEngine();
// After each input: drops what the reader logged, drains the autorelease pool and, when the engine
// is booted, forgets the textures the input made, so each input starts from the same state.
void afterInput();

// The folder of the test fixtures, which seeds name by relative paths.
std::string fixturesDir();

}  // namespace fuzzhost
