// A file's bytes as they were when the object was made, written back when it
// goes (a file that was not there is removed): a test that changes an
// installed file leaves it byte for byte as it found it, also when it fails
// half-way. The profile API rewrites a whole file when it writes one key, and
// deleting the key again does not give the bytes back.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include <windows.h>

namespace orvtest {

class KeptFile {
public:
    explicit KeptFile(std::string path) : m_path(std::move(path)) {
        std::ifstream in(m_path, std::ios::binary);
        m_existed = in.is_open();
        m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~KeptFile() {
        if (m_existed) std::ofstream(m_path, std::ios::binary | std::ios::trunc) << m_bytes;
        else DeleteFileA(m_path.c_str());
    }
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    const std::string& path() const { return m_path; }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_path;
    std::string m_bytes;
    bool m_existed = false;
};

// The file's bytes now ("" when it cannot be read).
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace orvtest
