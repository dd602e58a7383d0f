/*
 * These tests run dialogs without a screen. A test registers a script for a template id with
 * headless::OnDialog and then calls DoModal; the script plays the user through RunningDialog while
 * the dialog is open. Handlers of ProbeDlg append to m_calls, and the headless layer keeps its own
 * records of message boxes, file dialogs, events and errors, so the checks after DoModal compare
 * those lists with what the script did. The script has to be registered before DoModal and has to
 * close the dialog; a run without a script, or one left open, counts as an error.
 */
#include "HeadlessFixture.h"

#include "platform/CDialog.h"
#include "platform/CFileDialog.h"
#include "platform/CWinApp.h"
#include "res/FlagResources.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using headless::RunningDialog;
using ::testing::ElementsAre;

// A dialog on the Advanced template that records what reaches its handlers.
class ProbeDlg : public CDialog {
public:
    // Tool tips are switched on before a window exists, and the setting lasts over several DoModal
    // runs until EnableToolTips(FALSE).
    ProbeDlg() : CDialog(res::IDD_ADVANCED) { EnableToolTips(); }

    // Both sizes start at 256, inside the range 32 to 2048, so pressing OK without typing passes
    // the checks in DoDataExchange.
    UINT m_nHeight = 256;
    UINT m_nWidth = 256;
    // Grows over the whole life of the object: a second DoModal on the same dialog appends after
    // the first one's entries.
    std::vector<std::string> m_calls;
    // Returned from OnInitDialog. TRUE asks the dialog layer to set the first focus; FALSE says
    // that the handler has dealt with focus itself, so none is set.
    bool m_bInitFocusFirst = true;

protected:
    BOOL OnInitDialog() override
    {
        // The base call comes first because it fills the controls from the members, which is how
        // "256" gets into both edits before a script starts.
        CDialog::OnInitDialog();
        m_calls.push_back("init");
        return m_bInitFocusFirst;
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, res::IDC_HEIGHT, m_nHeight);
        // The range check directly follows the DDX_Text of its own control, because a failed check
        // puts the focus on the control exchanged last. Moving both checks to the end would send a
        // bad height to the width field. Failure also ends the exchange, so the width is not
        // looked at once the height is refused.
        DDV_MinMaxUInt(pDX, m_nHeight, 32, 2048);
        DDX_Text(pDX, res::IDC_WIDTH, m_nWidth);
        DDV_MinMaxUInt(pDX, m_nWidth, 32, 2048);
    }
    void OnCancel() override
    {
        // Logged before the base class closes the dialog. Escape and the system menu's Close both
        // arrive here, so each leaves one "cancel" entry.
        m_calls.push_back("cancel");
        CDialog::OnCancel();
    }
    MessageMap GetMessageMap() const override
    {
        // The table is constexpr, so the ids, including the results of FlagBoxNamed, must be
        // constant expressions. Controls without an entry, such as the PF_Masked box, still change
        // their state but call no handler.
        static constexpr MessageMapEntry entries[] = {
            ON_BN_CLICKED<&ProbeDlg::OnDerive>(res::IDC_DERIVE_FLAGS),
            ON_BN_CLICKED<&ProbeDlg::OnInvisible>(res::FlagBoxNamed("PF_Invisible")),
            ON_TTN_NEEDTEXT<&ProbeDlg::OnToolTipNeedText>(),
            ON_WM_SYSCOMMAND<&ProbeDlg::OnSysCommand>(),
        };
        return entries;
    }

private:
    // The button's state has already changed when the handler runs, so a click on an unchecked
    // button logs "derive 1".
    void OnDerive() { m_calls.push_back("derive " + std::to_string(IsDlgButtonChecked(res::IDC_DERIVE_FLAGS))); }
    void OnInvisible()
    {
        m_calls.push_back("invisible " + std::to_string(GetDlgItem(res::FlagBoxNamed("PF_Invisible"))->GetCheck()));
    }
    BOOL OnToolTipNeedText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
    {
        // The notification only names a control; storing a string id in nResourceId is the answer.
        // For other controls the field stays untouched, which the caller sees as no tip.
        if (pNMHDR->idFrom == res::IDC_DERIVE_FLAGS)
            reinterpret_cast<TOOLTIPTEXT*>(pNMHDR)->nResourceId = res::IDS_TIP_DERIVE_FLAGS;
        *pResult = 0;
        // TRUE marks the notification as handled in both cases, so a missing tip is told by the
        // empty answer and not by the return value.
        return TRUE;
    }
    void OnSysCommand(UINT nID, LPARAM lParam)
    {
        // 16 is the id the system menu test gives to its added "About" item. Other commands must
        // go on to the base class, or Close would stop working.
        if (nID == 16)
            m_calls.push_back("about");
        else
            CWnd::OnSysCommand(nID, lParam);
    }
};

using DialogLayer = HeadlessTest;

// The same dialog object runs twice. m_calls is compared between the runs, because the second one
// would add another "init".
TEST_F(DialogLayer, ClicksGoToTheMessageMapAndOkAndCancelToTheirDefaults)
{
    ProbeDlg dlg;
    headless::OnDialog(res::IDD_ADVANCED, [](RunningDialog& d) {
        EXPECT_TRUE(d.Click(res::IDC_DERIVE_FLAGS));
        EXPECT_TRUE(d.Click(res::FlagBoxNamed("PF_Masked"))); // no entry: only its check state changes
        d.Escape();
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_THAT(dlg.m_calls, ElementsAre("init", "derive 1", "cancel"));

    // The second run needs a script of its own. OK succeeds since both edits still hold 256.
    headless::OnDialog(res::IDD_ADVANCED, [](RunningDialog& d) { EXPECT_TRUE(d.Click(IDOK)); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(DialogLayer, AutoCheckBoxesToggleAndRadioButtonsExcludeWithinTheirGroup)
{
    ProbeDlg dlg;
    headless::OnDialog(res::IDD_ADVANCED, [](RunningDialog& d) {
        // Three clicks take the box from 0 to 1, 0 and 1 again, and the handler reports each new
        // state in the final list.
        d.Click(res::FlagBoxNamed("PF_Invisible"));
        d.Click(res::FlagBoxNamed("PF_Invisible"));
        d.Click(res::FlagBoxNamed("PF_Invisible"));
        EXPECT_EQ(d.Check(res::FlagBoxNamed("PF_Invisible")), 1);
        d.Click(res::IDC_DERIVE_FLAGS);
        d.Click(res::IDC_ASSUME_256);
        d.Click(res::IDC_CUSTOM_SIZE);
        d.Click(res::IDC_REUSE_FILES);
        // Each group runs from a group-start control to the next one.
        EXPECT_EQ(d.Check(res::IDC_DERIVE_FLAGS), 1);
        // Choosing the custom size cleared this button, while the derive button in the group
        // before it and the reuse box after it kept their checks.
        EXPECT_EQ(d.Check(res::IDC_ASSUME_256), 0);
        EXPECT_EQ(d.Check(res::IDC_CUSTOM_SIZE), 1);
        EXPECT_EQ(d.Check(res::IDC_REUSE_FILES), 1);
        // This clears the derive button without clicking it, so the list below has one "derive 1"
        // and no "derive 0".
        d.Click(res::IDC_CUSTOM_FLAGS);
        EXPECT_EQ(d.Check(res::IDC_DERIVE_FLAGS), 0);
        EXPECT_EQ(d.Check(res::IDC_CUSTOM_SIZE), 1);
        d.Escape();
    });
    dlg.DoModal();
    EXPECT_THAT(dlg.m_calls, ElementsAre("init", "invisible 1", "invisible 0", "invisible 1", "derive 1", "cancel"));
}

TEST_F(DialogLayer, SettingACheckLeavesTheRestOfTheGroupAlone)
{
    ProbeDlg dlg;
    headless::OnDialog(res::IDD_ADVANCED, [&](RunningDialog& d) {
        d.Click(res::IDC_ASSUME_256);
        // Unlike a user's click, CheckDlgButton sets one button and does not clear its neighbours.
        // Two radio buttons of one group are therefore checked at once here; code that sets a
        // choice has to clear the others itself.
        dlg.CheckDlgButton(res::IDC_PROMPT_SIZE, BST_CHECKED);
        EXPECT_EQ(d.Check(res::IDC_ASSUME_256), 1);
        EXPECT_EQ(d.Check(res::IDC_PROMPT_SIZE), 1);
        d.Escape();
    });
    dlg.DoModal();
}

// One row types two texts and presses OK. The focus field is read only when a message is expected,
// so the accepted rows carry 0 there.
struct ExchangeCase {
    const char* height;
    const char* width;
    const char* message; // null: accepted
    int focus;
};

TEST_F(DialogLayer, DataExchangeChecksHeightThenWidthWithThePlatformMessages)
{
    // Both limits are inclusive, and blanks around a number are ignored while blanks inside are
    // not. Signs and exponents make the text no positive integer, but a long run of digits such as
    // 99999999999999 is still a number and gets the range message. In the rows with width "1" the
    // height is bad too, and only the height is reported.
    const ExchangeCase cases[] = {
        {"32", "2048", nullptr, 0},
        {" 100 ", "64", nullptr, 0},
        {"31", "64", "Please enter an integer between 32 and 2048.", res::IDC_HEIGHT},
        {"2049", "64", "Please enter an integer between 32 and 2048.", res::IDC_HEIGHT},
        {"64", "2049", "Please enter an integer between 32 and 2048.", res::IDC_WIDTH},
        {"abc", "1", "Please enter a positive integer.", res::IDC_HEIGHT},
        {"", "64", "Please enter a positive integer.", res::IDC_HEIGHT},
        {"-5", "64", "Please enter a positive integer.", res::IDC_HEIGHT},
        {"+5", "64", "Please enter a positive integer.", res::IDC_HEIGHT},
        {"12 3", "64", "Please enter a positive integer.", res::IDC_HEIGHT},
        {"99999999999999", "64", "Please enter an integer between 32 and 2048.", res::IDC_HEIGHT},
        {"1e3", "1", "Please enter a positive integer.", res::IDC_HEIGHT},
    };
    for (const ExchangeCase& c : cases) {
        // Each rejected row expects exactly one message box at index 0, so boxes of earlier rows
        // must not remain in the record.
        NextRow();
        // A new dialog for each row, since an accepted row writes its numbers into the members and
        // the next one expects to start from 256.
        ProbeDlg dlg;
        headless::OnDialog(res::IDD_ADVANCED, [&](RunningDialog& d) {
            EXPECT_EQ(d.Text(res::IDC_HEIGHT), "256");
            EXPECT_EQ(d.Text(res::IDC_WIDTH), "256");
            d.Type(res::IDC_HEIGHT, "");
            d.Type(res::IDC_WIDTH, "");
            // Type would drop characters other than digits, so texts such as "abc" or "-5" can
            // only get in through SetWindowText.
            dlg.GetDlgItem(res::IDC_HEIGHT)->SetWindowText(c.height); // any text, as pasted
            dlg.GetDlgItem(res::IDC_WIDTH)->SetWindowText(c.width);
            d.Click(IDOK);
            // A failed exchange keeps the dialog open for correction; only accepted input closes
            // it.
            EXPECT_EQ(d.IsOpen(), c.message != nullptr) << c.height << "/" << c.width;
            if (c.message) {
                EXPECT_EQ(d.Focus(), c.focus) << c.height << "/" << c.width;
            }
            // Cancelling does not run the exchange again, so the count of one message box below
            // still holds for a rejected row.
            if (d.IsOpen())
                d.Escape();
        });
        dlg.DoModal();
        if (!c.message) {
            EXPECT_TRUE(headless::MessageBoxes().empty());
            // Accepted rows stop here, because the checks below index a box that does not exist
            // for them.
            continue;
        }
        ASSERT_EQ(headless::MessageBoxes().size(), 1u) << c.height << "/" << c.width;
        const headless::MessageBoxRecord& box = headless::MessageBoxes()[0];
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, "polyquill");
        EXPECT_EQ(box.style, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(box.ownerTemplateId, res::IDD_ADVANCED);
    }
}

TEST_F(DialogLayer, ApplicationNameIsTheCaptionOfPlatformMessages)
{
    // An application without a name takes the module name as its caption; a name passed to the
    // constructor wins over it.
    headless::SetModuleName("Polyquill");
    {
        // The inner scope ends the first application before the second is created, so AfxGetApp
        // has a single candidate at any time.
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
    // No dialog is running, so the box has no owner and its template id is 0.
    EXPECT_EQ(headless::MessageBoxes()[1].ownerTemplateId, 0);
}

TEST_F(DialogLayer, UpDownControlsClampAndWriteTheirPositionIntoTheBuddy)
{
    ProbeDlg dlg;
    headless::OnDialog(res::IDD_ADVANCED, [&](RunningDialog& d) {
        CWnd* spin = dlg.GetDlgItem(res::IDC_WIDTH_SPIN);
        // The message packs the upper limit into the low word and the lower limit into the high
        // word, hence 2048 before 32.
        spin->SendMessage(UDM_SETRANGE, 0, MAKELONG(2048, 32));
        EXPECT_EQ(d.SpinRange(res::IDC_WIDTH_SPIN), (std::pair{32, 2048}));
        spin->SendMessage(UDM_SETPOS, 0, MAKELONG(2000, 0));
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "2000");
        // A position outside the range is moved to the nearer limit, and the clamped number is
        // what the buddy edit shows: 16 becomes 32, 4096 becomes 2048.
        spin->SendMessage(UDM_SETPOS, 0, MAKELONG(16, 0));
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "32");
        spin->SendMessage(UDM_SETPOS, 0, MAKELONG(4096, 0));
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "2048");
        // Only 16 bits of the position count: 70000 - 65536 = 4464, which is above the range and
        // clamps to 2048.
        spin->SendMessage(UDM_SETPOS, 0, MAKELONG(70000u, 0)); // low word 4464
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "2048");
        // The word is read as signed. As an unsigned 65535 it would clamp to 2048; as -1 it clamps
        // to 32.
        spin->SendMessage(UDM_SETPOS, 0, MAKELONG(0xFFFFu, 0)); // low word -1
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "32");
        EXPECT_EQ(d.Text(res::IDC_HEIGHT), "256") << "the other spin's buddy";

        d.Type(res::IDC_WIDTH, "100");
        // The arrow starts from the number typed into the buddy, not from the spin's last
        // position, so 100 becomes 101.
        d.Spin(res::IDC_WIDTH_SPIN, 1);
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "101");
        d.Type(res::IDC_WIDTH, "2048");
        d.Spin(res::IDC_WIDTH_SPIN, 1);
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "2048");
        d.Type(res::IDC_WIDTH, "5000");
        EXPECT_EQ(d.Text(res::IDC_WIDTH), "5000") << "the range limits only the arrows";
        d.Escape();
    });
    dlg.DoModal();
}

TEST_F(DialogLayer, UsersCannotReachDisabledOrReadOnlyControls)
{
    ProbeDlg dlg;
    headless::OnDialog(res::IDD_ADVANCED, [&](RunningDialog& d) {
        // ModifyStyle takes the bits to remove first and the bits to add second, so the swapped
        // arguments further down enable the button again.
        dlg.GetDlgItem(res::IDC_DERIVE_FLAGS)->ModifyStyle(0, WS_DISABLED);
        EXPECT_FALSE(d.Click(res::IDC_DERIVE_FLAGS));
        EXPECT_EQ(d.Check(res::IDC_DERIVE_FLAGS), 0);
        dlg.GetDlgItem(res::IDC_DERIVE_FLAGS)->ModifyStyle(WS_DISABLED, 0);
        EXPECT_TRUE(d.Enabled(res::IDC_DERIVE_FLAGS));
        EXPECT_FALSE(d.Click(res::IDC_POLYGON_FLAGS)) << "a group box";

        // Type returns false as soon as one character is refused, yet the accepted ones stay:
        // "12a4" leaves "124".
        EXPECT_FALSE(d.Type(res::IDC_HEIGHT, "12a4"));
        EXPECT_EQ(d.Text(res::IDC_HEIGHT), "124") << "digits only";
        dlg.GetDlgItem(res::IDC_HEIGHT)->SendMessage(EM_SETREADONLY, TRUE);
        // A read-only edit refuses the whole input and keeps its old text.
        EXPECT_FALSE(d.Type(res::IDC_HEIGHT, "5"));
        EXPECT_EQ(d.Text(res::IDC_HEIGHT), "124");

        dlg.GetDlgItem(res::IDC_WIDTH)->EnableWindow(FALSE);
        // The disabled width edit drops out of the tab order, while the read-only height edit
        // stays in it.
        const std::vector<int> stops = d.TabStops();
        EXPECT_EQ(std::count(stops.begin(), stops.end(), res::IDC_WIDTH), 0);
        EXPECT_EQ(std::count(stops.begin(), stops.end(), res::IDC_HEIGHT), 1);
        d.Escape();
    });
    dlg.DoModal();
    // No "derive" entry: the refused click never reached the handler.
    EXPECT_THAT(dlg.m_calls, ElementsAre("init", "cancel"));
}

TEST_F(DialogLayer, InitialisationDecidesTheFirstFocus)
{
    ProbeDlg dlg;
    headless::OnDialog(res::IDD_ADVANCED, [](RunningDialog& d) {
        EXPECT_EQ(d.Focus(), IDOK) << "the first tab stop";
        d.Escape();
    });
    dlg.DoModal();
    // The flag takes effect at the next OnInitDialog. That run starts with no focus, reported as
    // 0, and Enter still finds the default button.
    dlg.m_bInitFocusFirst = false;
    headless::OnDialog(res::IDD_ADVANCED, [](RunningDialog& d) {
        EXPECT_EQ(d.Focus(), 0);
        d.Enter(); // the default button: OK
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(DialogLayer, ToolTipsAnswerByStringId)
{
    ProbeDlg dlg;
    headless::OnDialog(res::IDD_ADVANCED, [](RunningDialog& d) {
        // The request goes to OnToolTipNeedText, which answers with a string id, and the text is
        // then looked up from the string resources.
        EXPECT_EQ(d.ToolTip(res::IDC_DERIVE_FLAGS), "Polygon flags in T3D file will be based on ASE polygon settings");
        EXPECT_EQ(d.ToolTip(res::IDC_CUSTOM_FLAGS), std::nullopt);
        EXPECT_EQ(d.ToolTipAt(33), std::nullopt) << "the label without id";
        d.Escape();
    });
    dlg.DoModal();

    // Set while no window exists, so it applies to the next DoModal.
    dlg.EnableToolTips(FALSE);
    headless::OnDialog(res::IDD_ADVANCED, [](RunningDialog& d) {
        EXPECT_EQ(d.ToolTip(res::IDC_DERIVE_FLAGS), std::nullopt);
        d.Escape();
    });
    dlg.DoModal();
}

TEST_F(DialogLayer, SystemMenuCommandsReachTheHandlerOrTheDefault)
{
    ProbeDlg dlg;
    headless::OnDialog(res::IDD_ADVANCED, [&](RunningDialog& d) {
        CMenu* menu = dlg.GetSystemMenu(FALSE);
        // ASSERT leaves only this lambda when it fails, not the test, so the dialog would still be
        // open when the script ends.
        ASSERT_NE(menu, nullptr);
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, 16, "About");
        // Only appended items are listed. Close is not among them, yet the command for it is
        // accepted further down.
        ASSERT_EQ(d.SystemMenu().size(), 2u);
        EXPECT_EQ(d.SystemMenu()[0].commandId, 0u);
        EXPECT_EQ(d.SystemMenu()[1].text, "About");
        EXPECT_FALSE(d.SysCommand(32)) << "not in the menu";
        EXPECT_TRUE(d.SysCommand(16));
        EXPECT_TRUE(d.IsOpen());
        // The handler passes this id to the base class, which ends in OnCancel; that is where the
        // "cancel" entry and IDCANCEL come from.
        EXPECT_TRUE(d.SysCommand(0xF060)); // Close: default handling
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_THAT(dlg.m_calls, ElementsAre("init", "about", "cancel"));

    // This template has no system menu, so there is no menu to extend and no close box, but Escape
    // still ends the dialog.
    class NoMenuDlg : public CDialog {
    public:
        NoMenuDlg() : CDialog(res::IDD_TEXTURESIZE) { }
    } plain;
    headless::OnDialog(res::IDD_TEXTURESIZE, [&](RunningDialog& d) {
        EXPECT_EQ(plain.GetSystemMenu(FALSE), nullptr);
        EXPECT_FALSE(d.Close()) << "no close box";
        d.Escape();
    });
    plain.DoModal();
}

TEST_F(DialogLayer, FileDialogsAreAnsweredFromTheQueueAndRecorded)
{
    // Answers are used in the order they are queued, one for each DoModal; nullopt stands for a
    // user who cancels.
    headless::AnswerFileDialog("C:\\maps\\scene.ase");
    headless::AnswerFileDialog("/home/u/out.t3d");
    headless::AnswerFileDialog(std::nullopt);
    CFileDialog open(TRUE, "ase", nullptr, OFN_FILEMUSTEXIST, "A (*.a)|*.a||");
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "C:\\maps\\scene.ase");
    // The file name is what follows the last separator, and both backslash and slash count as one.
    EXPECT_EQ(open.GetFileName(), "scene.ase");
    // Only the first two arguments are given, so the flags compared at the end are the
    // constructor's defaults.
    CFileDialog save(FALSE, "t3d");
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetFileName(), "out.t3d");
    CFileDialog cancelled(TRUE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);

    // Cancelled dialogs are recorded too, which makes three. ASSERT guards the indexing below.
    ASSERT_EQ(headless::FileDialogs().size(), 3u);
    const platform::FileDialogRequest& first = headless::FileDialogs()[0].request;
    EXPECT_TRUE(first.open);
    EXPECT_EQ(first.defaultExt, "ase");
    // A null initial name is recorded as an empty string.
    EXPECT_EQ(first.fileName, "");
    EXPECT_EQ(first.flags, OFN_FILEMUSTEXIST);
    EXPECT_EQ(first.filter, "A (*.a)|*.a||");
    EXPECT_FALSE(headless::FileDialogs()[1].request.open);
    EXPECT_EQ(headless::FileDialogs()[1].request.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
}

TEST_F(DialogLayer, MessageBoxesRecordOwnerAndAnswerFromTheQueue)
{
    ProbeDlg dlg;
    // One answer is queued for two boxes. The first takes it; the second has only an OK button and
    // returns IDOK without an answer.
    headless::AnswerMessageBox(IDCANCEL);
    headless::OnDialog(res::IDD_ADVANCED, [&](RunningDialog& d) {
        EXPECT_EQ(dlg.MessageBox("text", "Caption", MB_OKCANCEL), IDCANCEL);
        // A null owner is kept as such: the record shows owner 0 although a dialog is open at that
        // moment.
        EXPECT_EQ(MessageBoxA(nullptr, "free", "Free", MB_OK | MB_ICONWARNING), IDOK);
        d.Escape();
    });
    dlg.DoModal();
    ASSERT_EQ(headless::MessageBoxes().size(), 2u);
    EXPECT_EQ(headless::MessageBoxes()[0].ownerTemplateId, res::IDD_ADVANCED);
    EXPECT_EQ(headless::MessageBoxes()[0].style, MB_OKCANCEL);
    EXPECT_EQ(headless::MessageBoxes()[1].ownerTemplateId, 0);
    EXPECT_EQ(headless::MessageBoxes()[1].style, MB_OK | MB_ICONWARNING);
}

TEST_F(DialogLayer, NestedDialogsAreOwnedByTheRunningOne)
{
    ProbeDlg outer;
    class InnerDlg : public CDialog {
    public:
        InnerDlg() : CDialog(res::IDD_RESULTS) { }
    } inner;
    headless::OnDialog(res::IDD_ADVANCED, [&](RunningDialog& d) {
        // Called from inside the outer script, so the outer dialog is still running and becomes
        // the owner.
        inner.DoModal();
        d.Escape();
    });
    // Registering this after the outer script is early enough, because neither script starts
    // before outer.DoModal().
    headless::OnDialog(res::IDD_RESULTS, [](RunningDialog& d) {
        EXPECT_EQ(d.OwnerTemplateId(), res::IDD_ADVANCED);
        d.Enter();
    });
    outer.DoModal();
    // Each close event ends with the dialog's result: Enter gives 1 (IDOK) for the inner dialog,
    // Escape gives 2 (IDCANCEL) for the outer. The inner one must close first.
    EXPECT_THAT(headless::Events(), ElementsAre("open 136", "open 137", "close 137 1", "close 136 2"));
}

TEST_F(DialogLayer, ControlsDoNothingWithoutAWindow)
{
    ProbeDlg dlg;
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_DERIVE_FLAGS), nullptr);
    EXPECT_FALSE(dlg.IsWindow());
    // Without a window the text is dropped, not kept for later, so reading it back gives an empty
    // string.
    dlg.SetWindowText("x");
    EXPECT_EQ(dlg.GetWindowText(), "");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    headless::OnDialog(res::IDD_ADVANCED, [&](RunningDialog& d) {
        EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
        // IDC_STATIC does not identify a control, so looking it up gives null just like an unknown
        // id.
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
    // Four mistakes are made on purpose in this test: a dialog without a script, a script that
    // leaves its dialog open, a click after closing, and a file dialog with no queued answer.
    dlg.DoModal(); // no script
    headless::OnDialog(res::IDD_ADVANCED,
                       [](RunningDialog& d) { d.Click(res::FlagBoxNamed("PF_Invisible")); }); // leaves it open
    // A dialog its script leaves open is ended as cancelled, so DoModal returns instead of
    // waiting.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    headless::OnDialog(res::IDD_ADVANCED, [](RunningDialog& d) {
        d.Escape();
        d.Click(IDOK); // after closing
    });
    dlg.DoModal();
    CFileDialog unanswered(TRUE);
    EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
    EXPECT_EQ(headless::Errors().size(), 4u);
    // Drops the provoked errors after they have been counted, so they do not outlast this test.
    headless::Reset();
}

TEST_F(DialogLayer, CursorChangesAreRecorded)
{
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_THAT(headless::Cursors(), ElementsAre(platform::CursorKind::Wait, platform::CursorKind::Arrow));
    EXPECT_EQ(LoadIconA(128), 128);
    // An unknown icon gives 0 and an unknown string gives an empty text; neither raises an error.
    EXPECT_EQ(LoadIconA(129), 0);
    EXPECT_EQ(AfxLoadString(101), "About Polyquill Convertor");
    EXPECT_EQ(AfxLoadString(99), "");
}

} // namespace
