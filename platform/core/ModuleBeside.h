#pragma once
// Code that few documents reach (TIFF pictures, compound files) lives in a
// module of its own beside the library that calls it, so that the libraries
// it needs are loaded by the first call that needs them, not by every start.
namespace nv {

// The function `symbol` of the module file `module` in the folder of the
// library that holds `anchor` (an address in the caller's library), the
// module loaded at the first call. Null, with the reason in the platform
// log, when the module or the function is not there.
void* ModuleFunctionBeside(const void* anchor, const char* module, const char* symbol);

} // namespace nv
