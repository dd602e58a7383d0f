/*
 * Drives the texture size prompt through scripted runs and checks its limits, messages, focus and
 * the size it hands back. PcxHeader makes a bare 128-byte header, which the fixture writes into a
 * temporary folder so that the Browse button has a file to read. Scripts and file dialog answers
 * have to be set up before the run that uses them. The result of a run is what the dialog's
 * members hold afterwards.
 */
#include "app/CTextureSizeDlg.h"

#include "HeadlessFixture.h"
#include "support/TempDir.h"

namespace {

using headless::RunningDialog;

// The size is stored as the last column and row, low byte first, with the first ones left at 0: a
// width of 128 gives 127, bytes 7F 00, and 4096 gives 4095, bytes FF 0F. Width and height must lie
// between 1 and 65536, since 0 would wrap around in the subtraction.
std::string PcxHeader(unsigned width, unsigned height, unsigned char manufacturer = 10)
{
    std::string header(128, '\0');
    header[0] = static_cast<char>(manufacturer);
    const unsigned xmax = width - 1, ymax = height - 1;
    header[8] = static_cast<char>(xmax & 0xFF);
    header[9] = static_cast<char>(xmax >> 8);
    header[10] = static_cast<char>(ymax & 0xFF);
    header[11] = static_cast<char>(ymax >> 8);
    return header;
}

// Google Test builds a new fixture for each test, so dlg starts from its defaults there, but
// within a test it keeps its members from one Run to the next.
class TextureSizeDialog : public HeadlessTest {
protected:
    void Run(headless::Script script)
    {
        headless::OnDialog(res::IDD_TEXTURESIZE, std::move(script));
        dlg.DoModal();
    }
    std::string Pcx(const char* name, unsigned width, unsigned height, unsigned char manufacturer = 10)
    {
        WriteBytes(dir / name, PcxHeader(width, height, manufacturer));
        return dir / name;
    }

    TempDir dir;
    CTextureSizeDlg dlg;
};

TEST_F(TextureSizeDialog, FirstPromptShows256UnderTheExpectedFileName)
{
    dlg.m_strTitle = "wall.pcx";
    Run([](RunningDialog& d) {
        EXPECT_EQ(d.Caption(), "wall.pcx");
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "256");
        EXPECT_EQ(d.Text(res::IDC_HEIGHT), "256");
        EXPECT_EQ(d.SpinRange(res::IDC_WIDTH_SPIN), (std::pair{32, 2048}));
        EXPECT_EQ(d.SpinRange(res::IDC_HEIGHT_SPIN), (std::pair{32, 2048}));
        EXPECT_EQ(d.Focus(), IDOK);
        EXPECT_FALSE(d.Close()) << "no close box";
        d.Escape();
    });
    EXPECT_EQ(dlg.GetWidth(), 256u);
    EXPECT_EQ(dlg.GetHeight(), 256u);

    dlg.m_strTitle = "";
    Run([](RunningDialog& d) {
        EXPECT_EQ(d.Caption(), "");
        d.Escape();
    });
}

TEST_F(TextureSizeDialog, OkChecksHeightThenWidthWithinTheRange)
{
    // Both limits are allowed: 32 and 2048 pass, 31 and 2049 do not. The row 31 x 2049 fixes the
    // order of the checks: both values are wrong, yet there is one message and the focus lands on
    // the height.
    const struct {
        const char* width;
        const char* height;
        const char* message; // null: accepted
        int focus;
    } rows[] = {
        {"32", "2048", nullptr, 0},
        {"2048", "32", nullptr, 0},
        {"31", "100", "Please enter an integer between 32 and 2048.", res::IDC_WIDTH},
        {"100", "2049", "Please enter an integer between 32 and 2048.", res::IDC_HEIGHT},
        {"31", "2049", "Please enter an integer between 32 and 2048.", res::IDC_HEIGHT},
        {"100", "abc", "Please enter a positive integer.", res::IDC_HEIGHT},
        {"", "100", "Please enter a positive integer.", res::IDC_WIDTH},
    };
    for (const auto& row : rows) {
        NextRow();
        // Each row gets a new dialog, because an accepted size would carry over and spoil the 256
        // that the refused rows expect.
        CTextureSizeDlg prompt;
        headless::OnDialog(res::IDD_TEXTURESIZE, [&](RunningDialog& d) {
            d.Type(res::IDC_WIDTH, row.width);
            d.Type(res::IDC_HEIGHT, row.height);
            d.Enter();
            EXPECT_EQ(d.IsOpen(), row.message != nullptr) << row.width << " x " << row.height;
            if (d.IsOpen()) {
                EXPECT_EQ(d.Focus(), row.focus) << row.width << " x " << row.height;
                d.Escape();
            }
        });
        prompt.DoModal();
        if (!row.message) {
            EXPECT_EQ(std::to_string(prompt.GetWidth()), row.width);
            EXPECT_EQ(std::to_string(prompt.GetHeight()), row.height);
            continue;
        }
        ASSERT_EQ(headless::MessageBoxes().size(), 1u);
        EXPECT_EQ(headless::MessageBoxes()[0].text, row.message);
        EXPECT_EQ(headless::MessageBoxes()[0].caption, "polyquill");
        EXPECT_EQ(headless::MessageBoxes()[0].style, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(headless::MessageBoxes()[0].ownerTemplateId, res::IDD_TEXTURESIZE);
        // This holds for 100 x 2049 as well: the width alone would have passed, yet it is not
        // stored when the height is refused.
        EXPECT_EQ(prompt.GetWidth(), 256u) << "Escape keeps what the members held";
    }
}

TEST_F(TextureSizeDialog, OnlyTheWidthRefusesLettersWhileTyping)
{
    Run([](RunningDialog& d) {
        // Type returns false when the box drops a character: the width turns 6a4 into 64, while
        // the height takes it as it is and leaves the complaint to OK.
        EXPECT_FALSE(d.Type(res::IDC_WIDTH, "6a4"));
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "64");
        EXPECT_TRUE(d.Type(res::IDC_HEIGHT, "6a4"));
        EXPECT_EQ(d.Text(res::IDC_HEIGHT), "6a4");
        d.Spin(res::IDC_WIDTH_SPIN, 1);
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "65");
        d.Type(res::IDC_HEIGHT, "64");
        d.Enter();
    });
    EXPECT_EQ(dlg.GetWidth(), 65u);
    EXPECT_EQ(dlg.GetHeight(), 64u);
}

TEST_F(TextureSizeDialog, BrowseReadsThePcxSizeAndPutsTheFocusOnOk)
{
    // The answer must be waiting before the script clicks Browse. The header holds 127 and 63,
    // which have to be shown as 128 and 64.
    headless::AnswerFileDialog(Pcx("brick.pcx", 128, 64));
    dlg.m_strTitle = "wall.pcx";
    Run([](RunningDialog& d) {
        d.Click(res::IDC_BROWSE_TEXTURE);
        EXPECT_EQ(d.Caption(), "brick.pcx");
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "128");
        EXPECT_EQ(d.Text(res::IDC_HEIGHT), "64");
        EXPECT_EQ(d.Focus(), IDOK);
        d.Enter();
    });
    EXPECT_EQ(dlg.GetWidth(), 128u);
    EXPECT_EQ(dlg.GetHeight(), 64u);
    ASSERT_EQ(headless::FileDialogs().size(), 1u);
    const platform::FileDialogRequest& request = headless::FileDialogs()[0].request;
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.defaultExt, "pcx");
    EXPECT_EQ(request.fileName, "");
    EXPECT_EQ(request.flags, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    EXPECT_EQ(request.filter, "Unreal PCX Files (*.pcx)|*.pcx|All Files (*.*)|*.*||");
    EXPECT_EQ(headless::FileDialogs()[0].ownerTemplateId, res::IDD_TEXTURESIZE);
}

TEST_F(TextureSizeDialog, BrowseFailuresShowThePcxErrorAndChangeNoNumber)
{
    // Pcx writes photo.pcx while the table is built, with a first byte of 11 instead of 10;
    // missing.pcx is just a path, so opening it fails.
    const struct {
        std::string path;
        const char* name;
        const char* message;
    } rows[] = {
        {Pcx("photo.pcx", 128, 64, 11), "photo.pcx", "The file does not appear to be a vaild PCX file format."},
        {dir / "missing.pcx", "missing.pcx", "Unable to open file for reading."},
    };
    for (const auto& row : rows) {
        NextRow();
        headless::AnswerFileDialog(row.path);
        Run([&](RunningDialog& d) {
            d.Click(res::IDC_BROWSE_TEXTURE);
            // The caption already names the picked file although reading it failed; the size stays
            // as it was.
            EXPECT_EQ(d.Caption(), row.name);
            EXPECT_EQ(d.Text(res::IDC_WIDTH), "256");
            EXPECT_TRUE(d.IsOpen());
            d.Escape();
        });
        ASSERT_EQ(headless::MessageBoxes().size(), 1u);
        EXPECT_EQ(headless::MessageBoxes()[0].text, row.message);
        EXPECT_EQ(headless::MessageBoxes()[0].caption, "PCX Error");
        EXPECT_EQ(headless::MessageBoxes()[0].style, MB_OK);
        EXPECT_EQ(headless::MessageBoxes()[0].ownerTemplateId, res::IDD_TEXTURESIZE);
        EXPECT_EQ(dlg.GetWidth(), 256u);
    }

    NextRow();
    // An empty answer stands for a file dialog left without a choice, so the old title has to
    // stay.
    headless::AnswerFileDialog(std::nullopt);
    dlg.m_strTitle = "wall.pcx";
    Run([](RunningDialog& d) {
        d.Click(res::IDC_BROWSE_TEXTURE);
        EXPECT_EQ(d.Caption(), "wall.pcx");
        d.Escape();
    });
}

TEST_F(TextureSizeDialog, BrowsedSizeSurvivesEscapeAndCarriesToTheNextPrompt)
{
    // 16 x 4096 lies outside 32 to 2048 in both directions, so the boxes show 32 x 2048 while the
    // members get the true size. Browse stores it at once, and Escape does not take it back.
    headless::AnswerFileDialog(Pcx("tiny.pcx", 16, 4096));
    Run([](RunningDialog& d) {
        d.Click(res::IDC_BROWSE_TEXTURE);
        // The spins show a size outside their range as the nearest limit.
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "32");
        EXPECT_EQ(d.Text(res::IDC_HEIGHT), "2048");
        d.Escape();
    });
    EXPECT_EQ(dlg.GetWidth(), 16u);
    EXPECT_EQ(dlg.GetHeight(), 4096u);

    Run([](RunningDialog& d) {
        d.Type(res::IDC_WIDTH, "100");
        d.Type(res::IDC_HEIGHT, "200");
        d.Enter();
    });
    Run([](RunningDialog& d) {
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "100");
        EXPECT_EQ(d.Text(res::IDC_HEIGHT), "200");
        d.Escape();
    });
    EXPECT_EQ(dlg.GetWidth(), 100u);
}

} // namespace
