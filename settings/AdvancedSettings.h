// The program's options, kept between runs as five REG_DWORD values. The
// Advanced dialog edits them; the Convert command reads them.
#pragma once

#include "t3d/PolyFlags.h"
#include "t3d/WriteT3D.h"

#include <cstdint>

// How the Convert command settles each texture's size.
enum TXOPT : std::int32_t {
    TXOPT_ASSUME256 = 1,
    TXOPT_PROMPT = 2,
    TXOPT_CUSTOM = 3,
};

class AdvancedSettings {
public:
    // True when the last registry operation it attempted succeeded.
    bool LoadSettings();
    void SaveSettings();
    // Uninstall: the values and the application key go; the maker key stays.
    void RemoveSettings();

    PolyFlags GetPolyFlags() const { return m_PolyFlags; }
    bool UseCustomFlags() const { return m_bCustomFlags; }
    bool IsPromptForSize() const { return m_nTxOpt == TXOPT_PROMPT; }
    // Any option outside the three counts as the custom size.
    std::int32_t GetTextureWidth() const { return IsFixedSize() ? kDefaultTextureSize : m_nTxWidth; }
    std::int32_t GetTextureHeight() const { return IsFixedSize() ? kDefaultTextureSize : m_nTxHeight; }
    bool ResetFilesAfterConversion() const { return m_bResetFiles; }

    bool m_bResetFiles = false;
    std::int32_t m_nTxWidth = kDefaultTextureSize;
    std::int32_t m_nTxHeight = kDefaultTextureSize;
    TXOPT m_nTxOpt = TXOPT_ASSUME256; // may hold any value read from the registry
    PolyFlags m_PolyFlags = 0;
    bool m_bCustomFlags = false;

private:
    bool IsFixedSize() const { return m_nTxOpt == TXOPT_ASSUME256 || m_nTxOpt == TXOPT_PROMPT; }
};
