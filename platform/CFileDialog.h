// The platform's open and save dialogs.
#pragma once

#include "platform/CWnd.h"

#include <string>

class CFileDialog {
public:
    // filter: "Name (*.x)|*.x|All Files (*.*)|*.*||".
    CFileDialog(BOOL openFileDialog, const char* defExt = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr);

    // IDOK when a file was chosen, else IDCANCEL.
    INT_PTR DoModal();
    // The chosen file's full path, and its name without folder.
    std::string GetPathName() const { return m_strPathName; }
    std::string GetFileName() const;

private:
    platform::FileDialogRequest m_request;
    CWnd* m_pParentWnd;
    std::string m_strPathName;
};
