/*
 * Makes a unique folder under the system temporary folder with mkdtemp and removes it along with
 * its contents on destruction. The free helpers read and write whole files in binary, split CRLF
 * lines and format hex dumps for test messages.
 */
#include "TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace nvtest {

TempDir::TempDir()
{
    // mkdtemp fills in the XXXXXX in place, so the string's own buffer is passed.
    std::string tmpl = (std::filesystem::temp_directory_path() / "nvtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code form keeps the destructor from throwing, and a failed removal simply leaves
    // the folder behind.
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> CrlfLines(const std::string& bytes)
{
    std::vector<std::string> out;
    size_t start = 0;
    // "a\r\nb" gives {"a"}: text after the last CRLF is dropped.
    for (size_t p; (p = bytes.find("\r\n", start)) != std::string::npos; start = p + 2)
        out.push_back(bytes.substr(start, p - start));
    return out;
}

void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string HexDump(const std::string& bytes, size_t max)
{
    std::string s;
    char buf[4];
    for (size_t i = 0; i < bytes.size() && i < max; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
        // Bytes are separated by spaces, with a newline before every 16th, so 17 bytes give a line
        // of 16 and a line of 1.
        if (i) s += (i % 16 == 0) ? '\n' : ' ';
        s += buf;
    }
    if (bytes.size() > max) s += " ...";
    return s;
}

} // namespace nvtest
