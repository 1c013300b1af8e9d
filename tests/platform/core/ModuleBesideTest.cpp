// Modules beside our libraries are found by name when first called, and a
// program that shows no TIFF picture and no compound file starts without
// libtiff and libgsf.
#include "platform/core/ModuleBeside.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(ModuleBeside, AFunctionIsFoundInItsModuleOrNotAtAll)
{
    const struct {
        const char* module;
        const char* symbol;
        bool found;
    } kRows[] = {
        {"libnv_imagetool_tiff.so", "nv_ImgTiffToDib", true},
        {"libnv_imagetool_tiff.so", "nv_ImgTiffMemoryToDib", true},
        {"libnv_engine_compound.so", "nv_ReadCompoundFile", true},
        {"libnv_engine_compound.so", "nv_WriteCompoundFile", true},
        {"../tests/lib/nv_test_defines_own.so", "nv_test_own_function", true},
        {"libnv_imagetool_tiff.so", "nv_no_such_function", false},
        {"libnv_no_such_module.so", "nv_ImgTiffToDib", false},
    };
    // Anchored in libnv_platform.so: modules lie beside it in build/lib.
    const void* anchor = reinterpret_cast<const void*>(&nv::ModuleFunctionBeside);
    for (const auto& row : kRows)
        EXPECT_EQ(nv::ModuleFunctionBeside(anchor, row.module, row.symbol) != nullptr, row.found)
            << row.module << " " << row.symbol;
}

TEST(ModuleBeside, PagelookStartsWithoutLibtiffOrLibgsf)
{
    const std::string command = "ldd '" NV_BINARY_DIR "/bin/pagelook'";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        ::pclose(p);
    }
    ASSERT_NE(out.find("libnv_engine_render"), std::string::npos) << out;
    EXPECT_EQ(out.find("libtiff"), std::string::npos) << out;
    EXPECT_EQ(out.find("libgsf"), std::string::npos) << out;
}

} // namespace
