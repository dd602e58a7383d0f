#include "HeadlessFixture.h"

#include "platform/CDialog.h"
#include "platform/CFileDialog.h"
#include "platform/CWinApp.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using headless::RunningDialog;
using ::testing::ElementsAre;

// A dialog on the Advanced template that records what reaches its handlers.
class ProbeDlg : public CDialog {
public:
    ProbeDlg() : CDialog(136) { EnableToolTips(); }

    UINT m_nHeight = 256;
    UINT m_nWidth = 256;
    std::vector<std::string> m_calls;
    bool m_bInitFocusFirst = true;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_calls.push_back("init");
        return m_bInitFocusFirst;
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 1060, m_nHeight);
        DDV_MinMaxUInt(pDX, m_nHeight, 32, 2048);
        DDX_Text(pDX, 1061, m_nWidth);
        DDV_MinMaxUInt(pDX, m_nWidth, 32, 2048);
    }
    void OnCancel() override
    {
        m_calls.push_back("cancel");
        CDialog::OnCancel();
    }
    MessageMap GetMessageMap() const override
    {
        static constexpr MessageMapEntry entries[] = {
            ON_BN_CLICKED<&ProbeDlg::OnDerive>(1055),
            ON_BN_CLICKED<&ProbeDlg::OnInvisible>(1009),
            ON_TTN_NEEDTEXT<&ProbeDlg::OnToolTipNeedText>(),
            ON_WM_SYSCOMMAND<&ProbeDlg::OnSysCommand>(),
        };
        return entries;
    }

private:
    void OnDerive() { m_calls.push_back("derive " + std::to_string(IsDlgButtonChecked(1055))); }
    void OnInvisible() { m_calls.push_back("invisible " + std::to_string(GetDlgItem(1009)->GetCheck())); }
    BOOL OnToolTipNeedText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
    {
        if (pNMHDR->idFrom == 1055)
            reinterpret_cast<TOOLTIPTEXT*>(pNMHDR)->nResourceId = 140;
        *pResult = 0;
        return TRUE;
    }
    void OnSysCommand(UINT nID, LPARAM lParam)
    {
        if (nID == 16)
            m_calls.push_back("about");
        else
            CWnd::OnSysCommand(nID, lParam);
    }
};

using DialogLayer = HeadlessTest;

TEST_F(DialogLayer, ClicksGoToTheMessageMapAndOkAndCancelToTheirDefaults)
{
    ProbeDlg dlg;
    headless::OnDialog(136, [](RunningDialog& d) {
        EXPECT_TRUE(d.Click(1055));
        EXPECT_TRUE(d.Click(1010)); // no entry: only its check state changes
        d.Escape();
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_THAT(dlg.m_calls, ElementsAre("init", "derive 1", "cancel"));

    headless::OnDialog(136, [](RunningDialog& d) { EXPECT_TRUE(d.Click(1)); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(DialogLayer, AutoCheckBoxesToggleAndRadioButtonsExcludeWithinTheirGroup)
{
    ProbeDlg dlg;
    headless::OnDialog(136, [](RunningDialog& d) {
        d.Click(1009);
        d.Click(1009);
        d.Click(1009);
        EXPECT_EQ(d.Check(1009), 1);
        d.Click(1055);
        d.Click(1057);
        d.Click(1059);
        d.Click(1088);
        // Each group runs from a group-start control to the next one.
        EXPECT_EQ(d.Check(1055), 1);
        EXPECT_EQ(d.Check(1057), 0);
        EXPECT_EQ(d.Check(1059), 1);
        EXPECT_EQ(d.Check(1088), 1);
        d.Click(1056);
        EXPECT_EQ(d.Check(1055), 0);
        EXPECT_EQ(d.Check(1059), 1);
        d.Escape();
    });
    dlg.DoModal();
    EXPECT_THAT(dlg.m_calls, ElementsAre("init", "invisible 1", "invisible 0", "invisible 1", "derive 1", "cancel"));
}

TEST_F(DialogLayer, SettingACheckLeavesTheRestOfTheGroupAlone)
{
    ProbeDlg dlg;
    headless::OnDialog(136, [&](RunningDialog& d) {
        d.Click(1057);
        dlg.CheckDlgButton(1058, BST_CHECKED);
        EXPECT_EQ(d.Check(1057), 1);
        EXPECT_EQ(d.Check(1058), 1);
        d.Escape();
    });
    dlg.DoModal();
}

struct ExchangeCase {
    const char* height;
    const char* width;
    const char* message; // null: accepted
    int focus;
};

TEST_F(DialogLayer, DataExchangeChecksHeightThenWidthWithThePlatformMessages)
{
    const ExchangeCase cases[] = {
        {"32", "2048", nullptr, 0},
        {" 100 ", "64", nullptr, 0},
        {"31", "64", "Please enter an integer between 32 and 2048.", 1060},
        {"2049", "64", "Please enter an integer between 32 and 2048.", 1060},
        {"64", "2049", "Please enter an integer between 32 and 2048.", 1061},
        {"abc", "1", "Please enter a positive integer.", 1060},
        {"", "64", "Please enter a positive integer.", 1060},
        {"-5", "64", "Please enter a positive integer.", 1060},
        {"+5", "64", "Please enter a positive integer.", 1060},
        {"12 3", "64", "Please enter a positive integer.", 1060},
        {"99999999999999", "64", "Please enter an integer between 32 and 2048.", 1060},
        {"1e3", "1", "Please enter a positive integer.", 1060},
    };
    for (const ExchangeCase& c : cases) {
        NextRow();
        ProbeDlg dlg;
        headless::OnDialog(136, [&](RunningDialog& d) {
            EXPECT_EQ(d.Text(1060), "256");
            EXPECT_EQ(d.Text(1061), "256");
            d.Type(1060, "");
            d.Type(1061, "");
            dlg.GetDlgItem(1060)->SetWindowText(c.height); // any text, as pasted
            dlg.GetDlgItem(1061)->SetWindowText(c.width);
            d.Click(1);
            EXPECT_EQ(d.IsOpen(), c.message != nullptr) << c.height << "/" << c.width;
            if (c.message) {
                EXPECT_EQ(d.Focus(), c.focus) << c.height << "/" << c.width;
            }
            if (d.IsOpen())
                d.Escape();
        });
        dlg.DoModal();
        if (!c.message) {
            EXPECT_TRUE(headless::MessageBoxes().empty());
            continue;
        }
        ASSERT_EQ(headless::MessageBoxes().size(), 1u) << c.height << "/" << c.width;
        const headless::MessageBoxRecord& box = headless::MessageBoxes()[0];
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, "polyquill");
        EXPECT_EQ(box.style, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(box.ownerTemplateId, 136);
    }
}

TEST_F(DialogLayer, ApplicationNameIsTheCaptionOfPlatformMessages)
{
    headless::SetModuleName("Polyquill");
    {
        CWinApp app;
        AfxMessageBox("a");
        CWinApp* none = nullptr;
        EXPECT_NE(AfxGetApp(), none);
    }
    CWinApp named("Named");
    AfxMessageBox("b");
    ASSERT_EQ(headless::MessageBoxes().size(), 2u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "Polyquill");
    EXPECT_EQ(headless::MessageBoxes()[1].caption, "Named");
    EXPECT_EQ(headless::MessageBoxes()[1].ownerTemplateId, 0);
}

TEST_F(DialogLayer, UpDownControlsClampAndWriteTheirPositionIntoTheBuddy)
{
    ProbeDlg dlg;
    headless::OnDialog(136, [&](RunningDialog& d) {
        CWnd* spin = dlg.GetDlgItem(1074);
        spin->SendMessage(UDM_SETRANGE, 0, MAKELONG(2048, 32));
        EXPECT_EQ(d.SpinRange(1074), (std::pair{32, 2048}));
        spin->SendMessage(UDM_SETPOS, 0, MAKELONG(2000, 0));
        EXPECT_EQ(d.Text(1061), "2000");
        spin->SendMessage(UDM_SETPOS, 0, MAKELONG(16, 0));
        EXPECT_EQ(d.Text(1061), "32");
        spin->SendMessage(UDM_SETPOS, 0, MAKELONG(4096, 0));
        EXPECT_EQ(d.Text(1061), "2048");
        spin->SendMessage(UDM_SETPOS, 0, MAKELONG(70000u, 0)); // low word 4464
        EXPECT_EQ(d.Text(1061), "2048");
        spin->SendMessage(UDM_SETPOS, 0, MAKELONG(0xFFFFu, 0)); // low word -1
        EXPECT_EQ(d.Text(1061), "32");
        EXPECT_EQ(d.Text(1060), "256") << "the other spin's buddy";

        d.Type(1061, "100");
        d.Spin(1074, 1);
        EXPECT_EQ(d.Text(1061), "101");
        d.Type(1061, "2048");
        d.Spin(1074, 1);
        EXPECT_EQ(d.Text(1061), "2048");
        d.Type(1061, "5000");
        EXPECT_EQ(d.Text(1061), "5000") << "the range limits only the arrows";
        d.Escape();
    });
    dlg.DoModal();
}

TEST_F(DialogLayer, UsersCannotReachDisabledOrReadOnlyControls)
{
    ProbeDlg dlg;
    headless::OnDialog(136, [&](RunningDialog& d) {
        dlg.GetDlgItem(1055)->ModifyStyle(0, WS_DISABLED);
        EXPECT_FALSE(d.Click(1055));
        EXPECT_EQ(d.Check(1055), 0);
        dlg.GetDlgItem(1055)->ModifyStyle(WS_DISABLED, 0);
        EXPECT_TRUE(d.Enabled(1055));
        EXPECT_FALSE(d.Click(1051)) << "a group box";

        EXPECT_FALSE(d.Type(1060, "12a4"));
        EXPECT_EQ(d.Text(1060), "124") << "digits only";
        dlg.GetDlgItem(1060)->SendMessage(EM_SETREADONLY, TRUE);
        EXPECT_FALSE(d.Type(1060, "5"));
        EXPECT_EQ(d.Text(1060), "124");

        dlg.GetDlgItem(1061)->EnableWindow(FALSE);
        const std::vector<int> stops = d.TabStops();
        EXPECT_EQ(std::count(stops.begin(), stops.end(), 1061), 0);
        EXPECT_EQ(std::count(stops.begin(), stops.end(), 1060), 1);
        d.Escape();
    });
    dlg.DoModal();
    EXPECT_THAT(dlg.m_calls, ElementsAre("init", "cancel"));
}

TEST_F(DialogLayer, InitialisationDecidesTheFirstFocus)
{
    ProbeDlg dlg;
    headless::OnDialog(136, [](RunningDialog& d) {
        EXPECT_EQ(d.Focus(), 1) << "the first tab stop";
        d.Escape();
    });
    dlg.DoModal();
    dlg.m_bInitFocusFirst = false;
    headless::OnDialog(136, [](RunningDialog& d) {
        EXPECT_EQ(d.Focus(), 0);
        d.Enter(); // the default button: OK
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(DialogLayer, ToolTipsAnswerByStringId)
{
    ProbeDlg dlg;
    headless::OnDialog(136, [](RunningDialog& d) {
        EXPECT_EQ(d.ToolTip(1055), "Polygon flags in T3D file will be based on ASE polygon settings");
        EXPECT_EQ(d.ToolTip(1056), std::nullopt);
        EXPECT_EQ(d.ToolTipAt(33), std::nullopt) << "the label without id";
        d.Escape();
    });
    dlg.DoModal();

    dlg.EnableToolTips(FALSE);
    headless::OnDialog(136, [](RunningDialog& d) {
        EXPECT_EQ(d.ToolTip(1055), std::nullopt);
        d.Escape();
    });
    dlg.DoModal();
}

TEST_F(DialogLayer, SystemMenuCommandsReachTheHandlerOrTheDefault)
{
    ProbeDlg dlg;
    headless::OnDialog(136, [&](RunningDialog& d) {
        CMenu* menu = dlg.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, 16, "About");
        ASSERT_EQ(d.SystemMenu().size(), 2u);
        EXPECT_EQ(d.SystemMenu()[0].commandId, 0u);
        EXPECT_EQ(d.SystemMenu()[1].text, "About");
        EXPECT_FALSE(d.SysCommand(32)) << "not in the menu";
        EXPECT_TRUE(d.SysCommand(16));
        EXPECT_TRUE(d.IsOpen());
        EXPECT_TRUE(d.SysCommand(0xF060)); // Close: default handling
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_THAT(dlg.m_calls, ElementsAre("init", "about", "cancel"));

    class NoMenuDlg : public CDialog {
    public:
        NoMenuDlg() : CDialog(140) {}
    } plain;
    headless::OnDialog(140, [&](RunningDialog& d) {
        EXPECT_EQ(plain.GetSystemMenu(FALSE), nullptr);
        EXPECT_FALSE(d.Close()) << "no close box";
        d.Escape();
    });
    plain.DoModal();
}

TEST_F(DialogLayer, FileDialogsAreAnsweredFromTheQueueAndRecorded)
{
    headless::AnswerFileDialog("C:\\maps\\scene.ase");
    headless::AnswerFileDialog("/home/u/out.t3d");
    headless::AnswerFileDialog(std::nullopt);
    CFileDialog open(TRUE, "ase", nullptr, OFN_FILEMUSTEXIST, "A (*.a)|*.a||");
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "C:\\maps\\scene.ase");
    EXPECT_EQ(open.GetFileName(), "scene.ase");
    CFileDialog save(FALSE, "t3d");
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetFileName(), "out.t3d");
    CFileDialog cancelled(TRUE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);

    ASSERT_EQ(headless::FileDialogs().size(), 3u);
    const platform::FileDialogRequest& first = headless::FileDialogs()[0].request;
    EXPECT_TRUE(first.open);
    EXPECT_EQ(first.defaultExt, "ase");
    EXPECT_EQ(first.fileName, "");
    EXPECT_EQ(first.flags, OFN_FILEMUSTEXIST);
    EXPECT_EQ(first.filter, "A (*.a)|*.a||");
    EXPECT_FALSE(headless::FileDialogs()[1].request.open);
    EXPECT_EQ(headless::FileDialogs()[1].request.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
}

TEST_F(DialogLayer, MessageBoxesRecordOwnerAndAnswerFromTheQueue)
{
    ProbeDlg dlg;
    headless::AnswerMessageBox(IDCANCEL);
    headless::OnDialog(136, [&](RunningDialog& d) {
        EXPECT_EQ(dlg.MessageBox("text", "Caption", MB_OKCANCEL), IDCANCEL);
        EXPECT_EQ(MessageBoxA(nullptr, "free", "Free", MB_OK | MB_ICONWARNING), IDOK);
        d.Escape();
    });
    dlg.DoModal();
    ASSERT_EQ(headless::MessageBoxes().size(), 2u);
    EXPECT_EQ(headless::MessageBoxes()[0].ownerTemplateId, 136);
    EXPECT_EQ(headless::MessageBoxes()[0].style, MB_OKCANCEL);
    EXPECT_EQ(headless::MessageBoxes()[1].ownerTemplateId, 0);
    EXPECT_EQ(headless::MessageBoxes()[1].style, MB_OK | MB_ICONWARNING);
}

TEST_F(DialogLayer, NestedDialogsAreOwnedByTheRunningOne)
{
    ProbeDlg outer;
    class InnerDlg : public CDialog {
    public:
        InnerDlg() : CDialog(137) {}
    } inner;
    headless::OnDialog(136, [&](RunningDialog& d) {
        inner.DoModal();
        d.Escape();
    });
    headless::OnDialog(137, [](RunningDialog& d) {
        EXPECT_EQ(d.OwnerTemplateId(), 136);
        d.Enter();
    });
    outer.DoModal();
    EXPECT_THAT(headless::Events(), ElementsAre("open 136", "open 137", "close 137 1", "close 136 2"));
}

TEST_F(DialogLayer, ControlsDoNothingWithoutAWindow)
{
    ProbeDlg dlg;
    EXPECT_EQ(dlg.GetDlgItem(1055), nullptr);
    EXPECT_FALSE(dlg.IsWindow());
    dlg.SetWindowText("x");
    EXPECT_EQ(dlg.GetWindowText(), "");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    headless::OnDialog(136, [&](RunningDialog& d) {
        EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
        EXPECT_EQ(dlg.GetDlgItem(res::IDC_STATIC), nullptr);
        dlg.SetWindowText("Caption");
        EXPECT_EQ(d.Caption(), "Caption");
        d.Escape();
    });
    dlg.DoModal();
}

TEST_F(DialogLayer, MisuseIsRecorded)
{
    ProbeDlg dlg;
    dlg.DoModal(); // no script
    headless::OnDialog(136, [](RunningDialog& d) { d.Click(1009); }); // leaves it open
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    headless::OnDialog(136, [](RunningDialog& d) {
        d.Escape();
        d.Click(1); // after closing
    });
    dlg.DoModal();
    CFileDialog unanswered(TRUE);
    EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
    EXPECT_EQ(headless::Errors().size(), 4u);
    headless::Reset();
}

TEST_F(DialogLayer, CursorChangesAreRecorded)
{
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_THAT(headless::Cursors(), ElementsAre(platform::CursorKind::Wait, platform::CursorKind::Arrow));
    EXPECT_EQ(LoadIconA(128), 128);
    EXPECT_EQ(LoadIconA(129), 0);
    EXPECT_EQ(AfxLoadString(101), "About Polyquill Convertor");
    EXPECT_EQ(AfxLoadString(99), "");
}

} // namespace
