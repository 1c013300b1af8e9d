#include "ImageTool/ImgTool.h"

#include "platform/core/ModuleBeside.h"

namespace nv {

namespace {

// The conversions live in libnv_imagetool_tiff.so with libtiff: a program
// whose documents hold no TIFF picture never loads either.
template <class Function>
Function* TiffFunction(const char* name)
{
    return reinterpret_cast<Function*>(
        ModuleFunctionBeside(reinterpret_cast<const void*>(&ImgInitThreadSlots), "libnv_imagetool_tiff.so", name));
}

} // namespace

int ImgInitThreadSlots() { return 1; }

void ImgFreeThreadSlots() {}

int ImgTiffToDib(const std::string& path, std::vector<uint8_t>& out)
{
    using Convert = int(const std::string&, std::vector<uint8_t>&);
    static Convert* const convert = TiffFunction<Convert>("nv_ImgTiffToDib");
    out.clear();
    return convert ? convert(path, out) : kImgReadError;
}

int ImgTiffMemoryToDib(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    using Convert = int(const uint8_t*, size_t, std::vector<uint8_t>&);
    static Convert* const convert = TiffFunction<Convert>("nv_ImgTiffMemoryToDib");
    out.clear();
    return convert ? convert(data, size, out) : kImgReadError;
}

} // namespace nv
