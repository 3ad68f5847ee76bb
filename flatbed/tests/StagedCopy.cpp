/*
 * Fills a folder under the temporary folder with copied files and loads Glassbed.dll from it to
 * reach its factory. A GlassbedCopy must end before its CopyFolder, because Windows does not
 * delete a DLL that is still loaded.
 */
#include "StagedCopy.h"

namespace glassbedtest {

CopyFolder::CopyFolder(const std::string& name) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string parent = std::string(temp) + "glassbed-copies";
    CreateDirectoryA(parent.c_str(), nullptr);
    m_path = parent + "\\" + name + "\\";
    CreateDirectoryA(m_path.c_str(), nullptr);
}

CopyFolder::~CopyFolder() {
    // RemoveDirectoryA takes only an empty folder, so the files go first.
    for (const std::string& file : m_files) DeleteFileA(file.c_str());
    RemoveDirectoryA(m_path.c_str());
}

bool CopyFolder::Copy(const std::string& source, const std::string& name) {
    const std::string target = m_path + name;
    // Noted before copying, so the destructor tries the target even after a failed copy.
    m_files.push_back(target);
    return CopyFileA(source.c_str(), target.c_str(), FALSE) != 0;
}

GlassbedCopy::GlassbedCopy(const std::string& folder) {
    m_module = LoadLibraryA((folder + "Glassbed.dll").c_str());
    if (m_module)
        m_create =
            reinterpret_cast<orv::CreateGlassbedFn>(reinterpret_cast<void*>(GetProcAddress(m_module, "CreateGlassbed")));
}

GlassbedCopy::~GlassbedCopy() {
    if (m_module) FreeLibrary(m_module);
}

orv::IOrvGlassbed* GlassbedCopy::Create() {
    orv::IOrvGlassbed* object = nullptr;
    return m_create && m_create(&object) == S_OK ? object : nullptr;
}

}  // namespace glassbedtest
