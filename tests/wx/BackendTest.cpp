// The wx implementation on the real templates: real widgets, real input.
#include "ProbeDialog.h"
#include "UiScript.h"

#include "platform/CWinApp.h"
#include "platform/wx/WxTesting.h"
#include "res/FlagResources.h"
#include "res/Resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The layout test walks this list, so a template is checked there only if its id is added here.
constexpr int kAllTemplates[] = {res::IDD_ABOUTBOX, res::IDD_CONVERTER_DIALOG, res::IDD_ADVANCED, res::IDD_RESULTS,
                                 res::IDD_TEXTURESIZE};

// Common frame for the tests below: each builds a ProbeDlg and a UiScript, queues the steps and
// hands both to Run. The steps capture locals by reference, which works because Run returns only
// after the dialog has ended.
class WxBackend : public ::testing::Test {
protected:
    // Plays the script while the dialog runs; the dialog's result.
    INT_PTR Run(CDialog& dialog, UiScript& script)
    {
        // The script has to be started first, because DoModal does not return until the dialog
        // ends. Failure and Done are both checked afterwards, so a dialog that closes early with
        // steps still waiting fails the test even if no step reported an error.
        script.Begin();
        const INT_PTR result = dialog.DoModal();
        script.Finish();
        EXPECT_EQ(script.Failure(), "");
        EXPECT_TRUE(script.Done());
        return result;
    }
};

// Null when no dialog of that template is open, which one test below uses to see that a dialog has
// ended.
wxDialog* Open(int templateId)
{
    return pqwx::FindOpenDialog(templateId);
}

// Converts both corners and not the size, so that rounding to pixels falls on the edges. The
// wxRect constructor takes the last pixel inside as its second corner, hence the minus one:
// corners at (10, 10) and (60, 30) give a right bottom of (59, 29) and a size of 50 by 20.
wxRect TemplateRect(wxDialog* dialog, const res::ControlTemplate& c)
{
    const wxPoint a = dialog->ConvertDialogToPixels(wxPoint(c.x, c.y));
    const wxPoint b = dialog->ConvertDialogToPixels(wxPoint(c.x + c.cx, c.y + c.cy));
    return wxRect(a, b - wxPoint(1, 1));
}

// A missing control or one that is no text box yields a marker text in place of a crash, so a Wait
// that polls this simply goes on waiting.
std::string Value(int templateId, int id)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(ControlOf(templateId, id));
    return edit ? edit->GetValue().utf8_string() : "<no edit>";
}

bool Checked(int templateId, int id)
{
    // wxCheckBox and wxRadioButton share no base class with GetValue, so each is tried in turn. A
    // control of another kind is reported, since the plain false at the end would satisfy an
    // EXPECT_FALSE.
    wxWindow* w = ControlOf(templateId, id);
    if (auto* box = dynamic_cast<wxCheckBox*>(w))
        return box->GetValue();
    if (auto* radio = dynamic_cast<wxRadioButton*>(w))
        return radio->GetValue();
    ADD_FAILURE() << "control " << id << " has no check state";
    return false;
}

TEST_F(WxBackend, EveryTemplateIsLaidOutInDialogUnitsOfTheDesktopFont)
{
    for (int id : kAllTemplates) {
        SCOPED_TRACE(id);
        const res::DialogTemplate& tpl = *res::FindDialog(id);
        // A fresh dialog and script for each template; both live to the end of the loop body, past
        // the Run that uses them.
        ProbeDlg dlg(static_cast<UINT>(id));
        UiScript script;
        script.WaitDialog(id).Do([&] {
            wxDialog* dialog = Open(id);
            EXPECT_EQ(dialog->GetFont(), wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
            EXPECT_EQ(dialog->GetTitle().utf8_string(), tpl.caption);
            // The template's size is that of the inside of the window, so the client size is
            // compared and the title bar and borders stay out of it.
            EXPECT_EQ(dialog->GetClientSize(), dialog->ConvertDialogToPixels(wxSize(tpl.cx, tpl.cy)));
            for (std::size_t i = 0; i < tpl.controls.size(); ++i) {
                const res::ControlTemplate& c = tpl.controls[i];
                // An up-down is listed right after its buddy and takes part of the buddy's width,
                // so neither keeps its template rectangle. With an up-down at index 4, controls 3
                // and 4 are both skipped; the next test measures such pairs.
                const bool buddy = i + 1 < tpl.controls.size() && tpl.controls[i + 1].kind == res::ControlKind::UpDown;
                if (c.kind == res::ControlKind::UpDown || buddy)
                    continue;
                // Looked up by index and not by id, as labels can share the id IDC_STATIC.
                const wxRect placed = pqwx::FindControlAt(dialog, i)->GetRect();
                const wxRect wanted = TemplateRect(dialog, c);
                // A check box or radio button may grow to fit its text in the desktop's font.
                const bool mayGrow = c.kind == res::ControlKind::CheckBox || c.kind == res::ControlKind::RadioButton;
                // Position and height must match for the growing kinds too; only their width has
                // some leeway.
                EXPECT_EQ(placed.GetPosition(), wanted.GetPosition()) << "control " << i;
                EXPECT_EQ(placed.height, wanted.height) << "control " << i;
                // With a template width of 50 pixels, a text that needs 62 must give 62, and one
                // that needs 40 must still give 50.
                if (mayGrow)
                    EXPECT_EQ(placed.width, std::max(wanted.width, pqwx::FindControlAt(dialog, i)->GetBestSize().x))
                        << i;
                else
                    EXPECT_EQ(placed.width, wanted.width) << "control " << i;
            }
            // Ends the modal loop from inside the step; the IDOK given here is what Run returns
            // below.
            dlg.EndDialog(IDOK);
        });
        EXPECT_EQ(Run(dlg, script), IDOK);
    }
}

// An up-down sits on its buddy's right edge, as high as the buddy, which
// keeps the rest of its template width.
TEST_F(WxBackend, UpDownsSitOnTheRightEdgeOfTheirBuddies)
{
    ProbeDlg dlg(res::IDD_TEXTURESIZE);
    UiScript script;
    script.WaitDialog(res::IDD_TEXTURESIZE).Do([&] {
        wxDialog* dialog = Open(res::IDD_TEXTURESIZE);
        // Both pairs are measured against the rectangle that the template gives to the edit alone.
        for (int edit : {res::IDC_WIDTH, res::IDC_HEIGHT}) {
            const wxRect e = ControlOf(res::IDD_TEXTURESIZE, edit)->GetRect();
            const wxRect s =
                ControlOf(res::IDD_TEXTURESIZE, edit == res::IDC_WIDTH ? res::IDC_WIDTH_SPIN : res::IDC_HEIGHT_SPIN)
                    ->GetRect();
            // Together the two controls must fill this rectangle with no gap or overlap. If it
            // spans pixels 100 to 149 and the up-down is 16 wide, the edit covers 100 to 133 and
            // the up-down 134 to 149. GetRight is the last pixel inside, hence the plus one below.
            const wxRect whole = TemplateRect(dialog, *res::FindControl(*res::FindDialog(res::IDD_TEXTURESIZE), edit));
            EXPECT_EQ(e.GetLeft(), whole.GetLeft());
            EXPECT_EQ(s.GetLeft(), e.GetRight() + 1);
            EXPECT_EQ(s.GetRight(), whole.GetRight());
            EXPECT_EQ(s.y, e.y);
            EXPECT_EQ(s.height, e.height);
        }
        dlg.EndDialog(IDOK);
    });
    Run(dlg, script);
}

// Three presses of Tab go from Exit to the ASE button, to Advanced and back to Exit, past the
// disabled Convert and T3D buttons and the two read-only name boxes. Each press waits for the
// focus to arrive, because the next one starts from wherever the focus is.
TEST_F(WxBackend, ControlsStartInTheirTemplateStateAndTabSkipsWhatIsNoTabStop)
{
    constexpr int kMain = res::IDD_CONVERTER_DIALOG;
    ProbeDlg dlg(kMain);
    UiScript script;
    script.WaitDialog(kMain)
        .Do([&] {
            EXPECT_FALSE(dlg.GetDlgItem(res::IDC_CONVERT)->IsWindowEnabled());
            EXPECT_FALSE(dlg.GetDlgItem(res::IDC_BROWSE_T3D)->IsWindowEnabled());
            EXPECT_TRUE(dlg.GetDlgItem(res::IDC_BROWSE_ASE)->IsWindowEnabled());
            // The name boxes are read-only but not disabled, so this asks for editability and not
            // for the enabled state.
            EXPECT_FALSE(static_cast<wxTextCtrl*>(ControlOf(kMain, res::IDC_ASE_NAME))->IsEditable());
            EXPECT_FALSE(static_cast<wxTextCtrl*>(ControlOf(kMain, res::IDC_T3D_NAME))->IsEditable());
        })
        // The first enabled tab stop: Convert is disabled, so Exit.
        .Wait("focus on Exit", [] { return wxWindow::FindFocus() == ControlOf(kMain, IDCANCEL); })
        .Key(WXK_TAB)
        .Wait("focus on the ASE button", [] { return wxWindow::FindFocus() == ControlOf(kMain, res::IDC_BROWSE_ASE); })
        .Key(WXK_TAB)
        .Wait("focus on Advanced", [] { return wxWindow::FindFocus() == ControlOf(kMain, res::IDC_ADVANCED); })
        .Key(WXK_TAB)
        .Wait("focus back on Exit", [] { return wxWindow::FindFocus() == ControlOf(kMain, IDCANCEL); })
        .Do([&] { dlg.EndDialog(IDOK); });
    Run(dlg, script);
}

// A name longer than its label stays on one line in the label's rectangle,
// ending in an ellipsis.
TEST_F(WxBackend, ResultsLabelsStayOnOneLineEndingInAnEllipsis)
{
    constexpr int kResults = res::IDD_RESULTS;
    ProbeDlg dlg(kResults);
    UiScript script;
    // Counts the labels that passed through all the checks, for the comparison after the run.
    int labels = 0;
    script.WaitDialog(kResults)
        .Do([&] {
            dlg.GetDlgItem(res::IDC_BRUSH_NAME)->SetWindowText("dr-install_resources_preview_sphere");
            for (const res::ControlTemplate& c : res::FindDialog(kResults)->controls) {
                if (c.kind != res::ControlKind::Label)
                    continue;
                auto* label = dynamic_cast<wxStaticText*>(ControlOf(kResults, c.id));
                // ASSERT leaves only this lambda and not the test; the count then stays short of 8
                // and the last check fails as well.
                ASSERT_NE(label, nullptr) << c.id;
                EXPECT_TRUE(label->HasFlag(wxST_ELLIPSIZE_END)) << c.id;
                EXPECT_EQ(label->GetRect(), TemplateRect(Open(kResults), c)) << c.id;
                ++labels;
            }
            // The ellipsis belongs to the drawing alone: the label still returns its full text.
            EXPECT_EQ(static_cast<wxStaticText*>(ControlOf(kResults, res::IDC_BRUSH_NAME))->GetLabel().utf8_string(),
                      "dr-install_resources_preview_sphere");
        })
        .Do([&] { dlg.EndDialog(IDOK); });
    Run(dlg, script);
    // Without this the test would pass if the template held no labels and the loop checked
    // nothing.
    EXPECT_EQ(labels, 8);
}

// A T3D name longer than the group box shows as its start and an ellipsis
// within the frame; the layer still reads the whole name.
TEST_F(WxBackend, ResultsFileNameEndsInAnEllipsisWithinItsFrame)
{
    constexpr int kResults = res::IDD_RESULTS;
    // The name ends in two letters of two UTF-8 bytes each before the extension, so the text read
    // back also shows that non-ASCII names survive.
    const std::string longName = "dr-install_resources_preview_sphere_with_a_much_longer_name_\xD1\x8F\xD1\x89.t3d";
    ProbeDlg dlg(kResults);
    UiScript script;
    script.WaitDialog(kResults)
        .Do([&] {
            // The short name comes second, to show that a shortened title does not stick: the
            // frame must show the next name in full.
            for (const std::string& name : {longName, std::string("out.t3d")}) {
                dlg.GetDlgItem(res::IDC_FILENAME_GROUP)->SetWindowText(name);
                wxWindow* box = ControlOf(kResults, res::IDC_FILENAME_GROUP);
                const wxString shown = box->GetLabel();
                EXPECT_EQ(box->GetRect(), TemplateRect(Open(kResults), *res::FindControl(*res::FindDialog(kResults),
                                                                                         res::IDC_FILENAME_GROUP)));
                // The frame's own label may be cut, so the whole name has to be kept apart from it
                // for GetWindowText to return.
                EXPECT_EQ(dlg.GetDlgItem(res::IDC_FILENAME_GROUP)->GetWindowText(), name);
                if (name == longName) {
                    EXPECT_TRUE(shown.EndsWith("...")) << shown.utf8_string();
                    // Takes the three dots off and requires the rest to be the beginning of the
                    // name: "dr-install..." must leave "dr-install". Both sides are wxStrings, so
                    // the cut is counted in characters and not in UTF-8 bytes.
                    EXPECT_TRUE(wxString::FromUTF8(name).StartsWith(shown.Left(shown.length() - 3)))
                        << shown.utf8_string();
                    EXPECT_LT(box->GetTextExtent(shown).GetWidth(), box->GetSize().GetWidth());
                } else {
                    EXPECT_EQ(shown.utf8_string(), name);
                }
            }
        })
        .Do([&] { dlg.EndDialog(IDOK); });
    Run(dlg, script);
}

TEST_F(WxBackend, AutoRadioButtonsSelectWithinTheirGroupAndSetCheckTouchesOneControl)
{
    constexpr int kAdv = res::IDD_ADVANCED;
    ProbeDlg dlg(kAdv);
    // Sets up a state that clicking could not produce, with both file options checked, to show
    // that CheckDlgButton changes the named control and leaves its neighbours alone.
    dlg.onInit = [](ProbeDlg& d) {
        d.CheckDlgButton(res::IDC_DERIVE_FLAGS, 1);
        d.CheckDlgButton(res::IDC_REUSE_FILES, 1);
        d.CheckDlgButton(res::IDC_RESET_FILES, 1); // both: only the clicks exclude each other
    };
    UiScript script;
    script.WaitDialog(kAdv)
        .Do([] {
            // Nothing was set in these groups, and the dialog must not pick a first choice by
            // itself.
            for (int id : {res::IDC_ASSUME_256, res::IDC_PROMPT_SIZE, res::IDC_CUSTOM_SIZE, res::IDC_CUSTOM_FLAGS})
                EXPECT_FALSE(Checked(kAdv, id)) << id;
            EXPECT_TRUE(Checked(kAdv, res::IDC_REUSE_FILES));
            EXPECT_TRUE(Checked(kAdv, res::IDC_RESET_FILES));
        })
        .Click(kAdv, res::IDC_PROMPT_SIZE)
        .Wait("1058 clicked", [&] { return dlg.clicks.size() == 1; })
        .Do([] {
            // Each check follows a wait on the number of recorded clicks, so the state is read
            // only after the click has been handled.
            EXPECT_TRUE(Checked(kAdv, res::IDC_PROMPT_SIZE));
            EXPECT_FALSE(Checked(kAdv, res::IDC_ASSUME_256));
            EXPECT_TRUE(Checked(kAdv, res::IDC_DERIVE_FLAGS)); // another group
        })
        .Click(kAdv, res::IDC_CUSTOM_SIZE)
        .Wait("1059 clicked", [&] { return dlg.clicks.size() == 2; })
        .Do([] {
            EXPECT_TRUE(Checked(kAdv, res::IDC_CUSTOM_SIZE));
            EXPECT_FALSE(Checked(kAdv, res::IDC_PROMPT_SIZE));
        })
        .Click(kAdv, res::IDC_RESET_FILES)
        .Wait("1089 clicked", [&] { return dlg.clicks.size() == 3; })
        .Do([] { EXPECT_FALSE(Checked(kAdv, res::IDC_REUSE_FILES)); })
        .Click(kAdv, res::IDC_FIRST_FLAG)
        .Wait("1009 clicked", [&] { return dlg.clicks.size() == 4; })
        .Do([&] { EXPECT_EQ(dlg.GetDlgItem(res::IDC_FIRST_FLAG)->GetCheck(), 1); })
        .Click(kAdv, res::IDC_FIRST_FLAG)
        .Wait("1009 clicked again", [&] { return dlg.clicks.size() == 5; })
        .Do([&] {
            // Two clicks on the same check box bring it back to unchecked, so it toggles without
            // help from the handler.
            EXPECT_EQ(dlg.GetDlgItem(res::IDC_FIRST_FLAG)->GetCheck(), 0);
            // The click on this box should have no effect, so the script has nothing to wait for.
            // The click on OK after it closes the dialog, and the list of clicks then shows
            // whether the disabled box reported anything.
            dlg.GetDlgItem(res::FlagBoxNamed("PF_Masked"))->EnableWindow(FALSE);
        })
        .Click(kAdv, res::FlagBoxNamed("PF_Masked"))
        .Click(kAdv, IDOK)
        .WaitClosed(kAdv);
    // The box at IDC_FIRST_FLAG is the one named PF_Invisible, which is why its two clicks appear
    // under that name in the expected list.
    EXPECT_EQ(Run(dlg, script), IDOK);
    // The disabled box took no click.
    EXPECT_THAT(dlg.clicks, ElementsAre(res::IDC_PROMPT_SIZE, res::IDC_CUSTOM_SIZE, res::IDC_RESET_FILES,
                                        res::FlagBoxNamed("PF_Invisible"), res::FlagBoxNamed("PF_Invisible"), IDOK));
}

// The same four keys go to both edits of the template: the width keeps "45", while the height,
// which is not limited to digits, keeps "4a5-".
TEST_F(WxBackend, DigitsOnlyEditsRefuseOtherKeysAndOthersTakeThem)
{
    constexpr int kSize = res::IDD_TEXTURESIZE;
    ProbeDlg dlg(kSize);
    UiScript script;
    script.WaitDialog(kSize)
        .Click(kSize, res::IDC_WIDTH)
        .Wait("focus in the width", [] { return wxWindow::FindFocus() == ControlOf(kSize, res::IDC_WIDTH); })
        .Type("4a5-")
        .Click(kSize, res::IDC_HEIGHT)
        .Wait("focus in the height", [] { return wxWindow::FindFocus() == ControlOf(kSize, res::IDC_HEIGHT); })
        .Type("4a5-")
        .Wait("height typed", [] { return Value(kSize, res::IDC_HEIGHT) == "4a5-"; })
        .Do([&] {
            // The width needs no wait of its own: its keys were sent before those of the height,
            // which has shown all of its text by now.
            EXPECT_EQ(Value(kSize, res::IDC_WIDTH), "45");
            dlg.EndDialog(IDOK);
        });
    Run(dlg, script);
}

TEST_F(WxBackend, UpDownsKeepTheirRangeAndWriteTheirPositionIntoTheBuddy)
{
    constexpr int kAdv = res::IDD_ADVANCED;
    ProbeDlg dlg(kAdv);
    dlg.onInit = [](ProbeDlg& d) {
        // UDM_SETRANGE carries the upper limit in the low word and the lower limit in the high
        // word, so this means 32 to 2048. It has to come before the position, which is held to the
        // range in force: 5000 becomes 2048.
        d.GetDlgItem(res::IDC_HEIGHT_SPIN)->SendMessage(UDM_SETRANGE, 0, MAKELONG(2048, 32));
        d.GetDlgItem(res::IDC_HEIGHT_SPIN)->SendMessage(UDM_SETPOS, 0, MAKELONG(5000, 0));
    };
    UiScript script;
    script.WaitDialog(kAdv)
        .Do([&] {
            // The buddy shows the position after clamping and not the 5000 that was asked for.
            // Below, 10 is raised to 32 in the same way.
            EXPECT_EQ(Value(kAdv, res::IDC_HEIGHT), "2048");
            dlg.GetDlgItem(res::IDC_HEIGHT_SPIN)->SendMessage(UDM_SETPOS, 0, MAKELONG(10, 0));
            EXPECT_EQ(Value(kAdv, res::IDC_HEIGHT), "32");
            // Its default range until set: 0 to 100.
            dlg.GetDlgItem(res::IDC_WIDTH_SPIN)->SendMessage(UDM_SETPOS, 0, MAKELONG(1200, 0));
            EXPECT_EQ(Value(kAdv, res::IDC_WIDTH), "100");
        })
        .ClickAndClear(kAdv, res::IDC_HEIGHT)
        .Type("1500")
        .Key(WXK_UP)
        .Wait("up from the typed number", [] { return Value(kAdv, res::IDC_HEIGHT) == "1501"; })
        .Key(WXK_DOWN)
        .Key(WXK_DOWN)
        .Wait("down twice", [] { return Value(kAdv, res::IDC_HEIGHT) == "1499"; })
        .Do([&] {
            // The arrow keys start from the number typed in the buddy and not from the last
            // position set: that was 32, and counting from it would have shown 33 and not 1501.
            // Afterwards the up-down's own position agrees with the text.
            EXPECT_EQ(pqwx::SpinPosition(Open(kAdv), res::IDC_HEIGHT_SPIN), 1499);
            // Puts the position at the upper limit, where the Up key must change nothing. As the
            // text is expected to stay the same, there is no change to wait for; the empty step
            // merely comes between the key and the check.
            dlg.GetDlgItem(res::IDC_HEIGHT_SPIN)->SendMessage(UDM_SETPOS, 0, MAKELONG(2048, 0));
        })
        .Key(WXK_UP)
        .Do([] {})
        .Wait("still at the upper limit", [] { return Value(kAdv, res::IDC_HEIGHT) == "2048"; })
        .Do([&] { dlg.EndDialog(IDOK); });
    Run(dlg, script);
}

TEST_F(WxBackend, EnterPressesTheFocusedOrElseTheDefaultButtonAndEscapeCancels)
{
    constexpr int kMain = res::IDD_CONVERTER_DIALOG;
    ProbeDlg dlg(kMain);
    // The focus set in onInit has to stay, so the dialog must not move it to the first tab stop.
    dlg.focusFirst = FALSE;
    dlg.onInit = [](ProbeDlg& d) { d.GetDlgItem(res::IDC_BROWSE_ASE)->SetFocus(); };
    // True marks a click as handled. Only Cancel is left to the dialog's own handling, which
    // closes it with IDCANCEL.
    dlg.onClick = [](ProbeDlg&, int id) { return id != IDCANCEL; };
    UiScript script;
    script.WaitDialog(kMain)
        .Wait("focus on the ASE button", [] { return wxWindow::FindFocus() == ControlOf(kMain, res::IDC_BROWSE_ASE); })
        .Key(WXK_RETURN)
        .Wait("ASE button pressed", [&] { return dlg.clicks.size() == 1; })
        .Do([&] { dlg.GetDlgItem(res::IDC_ASE_NAME)->SetFocus(); })
        .Wait("focus on the name box", [] { return wxWindow::FindFocus() == ControlOf(kMain, res::IDC_ASE_NAME); })
        .Key(WXK_RETURN) // Convert is the default button, and disabled
        .Do([&] { dlg.GetDlgItem(res::IDC_CONVERT)->EnableWindow(TRUE); })
        .Key(WXK_RETURN)
        .Wait("Convert pressed", [&] { return dlg.clicks.size() == 2; })
        .Key(WXK_ESCAPE)
        .WaitClosed(kMain);
    EXPECT_EQ(Run(dlg, script), IDCANCEL);
    // Enter was pressed three times but gave two clicks. The second press, made in the name box
    // while Convert was still disabled, must leave no trace; once Convert is enabled the same key
    // presses it.
    EXPECT_THAT(dlg.clicks, ElementsAre(res::IDC_BROWSE_ASE, res::IDC_CONVERT, IDCANCEL));
}

TEST_F(WxBackend, TheCloseBoxCancelsOnlyWhereThereIsASystemMenu)
{
    // Results stands for a dialog without a system menu, where closing the window must do nothing.
    // About has one, and there a close counts as Cancel.
    ProbeDlg results(res::IDD_RESULTS);
    UiScript script;
    script.WaitDialog(res::IDD_RESULTS)
        .Do([] { Open(res::IDD_RESULTS)->Close(); })
        .Do([&] {
            // Looked at one step after the close, so that the close has been dealt with before the
            // clicks are read.
            EXPECT_TRUE(results.clicks.empty());
            Open(res::IDD_RESULTS)->Close(true); // a close that cannot be refused
        })
        .Do([&] {
            EXPECT_THAT(results.clicks, IsEmpty());
            // The dialog has outlived even the forced close and ends only here; IDOK as the
            // result, and not IDCANCEL, shows that.
            results.EndDialog(IDOK);
        });
    EXPECT_EQ(Run(results, script), IDOK);

    ProbeDlg about(res::IDD_ABOUTBOX);
    UiScript close;
    close.WaitDialog(res::IDD_ABOUTBOX).Do([] { Open(res::IDD_ABOUTBOX)->Close(); }).WaitClosed(res::IDD_ABOUTBOX);
    EXPECT_EQ(Run(about, close), IDCANCEL);
    EXPECT_THAT(about.clicks, ElementsAre(IDCANCEL));
}

TEST_F(WxBackend, EndModalTakesEffectAfterTheHandlerAndTheFirstCallWins)
{
    constexpr int kAbout = res::IDD_ABOUTBOX;
    ProbeDlg dlg(kAbout);
    bool aliveAfterEnd = false;
    // Two calls in a row, of which the first must decide: the result is 7, and the 9 is dropped.
    dlg.onClick = [&](ProbeDlg& d, int) {
        d.EndDialog(7);
        d.EndDialog(9);
        // After EndDialog the dialog no longer counts as open, yet its windows must exist until
        // the handler returns, because handlers go on using their controls. The text set on the
        // next line relies on the same rule.
        aliveAfterEnd = Open(kAbout) == nullptr && d.GetDlgItem(IDOK)->IsWindow();
        d.SetWindowText("still here");
        return true;
    };
    UiScript script;
    script.WaitDialog(kAbout).Click(kAbout, IDOK).Wait("closed", [&] { return !dlg.clicks.empty(); });
    EXPECT_EQ(Run(dlg, script), 7);
    EXPECT_TRUE(aliveAfterEnd);

    ProbeDlg early(kAbout);
    // Ended while still being initialised: DoModal must return 5 without waiting for input. The
    // script has no steps, so it counts as done.
    early.onInit = [](ProbeDlg& d) { d.EndDialog(5); };
    UiScript none;
    EXPECT_EQ(Run(early, none), 5);
}

TEST_F(WxBackend, ADialogRunFromAHandlerDisablesItsOwnerUntilItEnds)
{
    constexpr int kMain = res::IDD_CONVERTER_DIALOG;
    ProbeDlg main(kMain);
    // Each flag starts at the value that would fail the checks at the end, so a step or handler
    // that never ran cannot pass unnoticed.
    bool ownerDisabled = false, controlKeptState = false, busyInside = true;
    main.onClick = [&](ProbeDlg& d, int id) {
        // Other buttons, Cancel among them, go on to the dialog's own handling, which the last
        // click needs to close the main dialog.
        if (id != res::IDC_ADVANCED)
            return false;
        // Makes the pointer busy before the inner dialog opens. While that dialog runs the busy
        // state must be lifted, as onInit records, and it must return when DoModal does.
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        ProbeDlg inner(res::IDD_RESULTS, &d);
        inner.onInit = [&](ProbeDlg& in) {
            in.SetWindowText("inner");
            busyInside = wxIsBusy();
        };
        // Runs a second modal loop inside the click handler. The script goes on in there with its
        // steps for the results dialog, and this call returns once Enter has closed it.
        inner.DoModal();
        EXPECT_TRUE(wxIsBusy()) << "the busy pointer comes back after the inner dialog";
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        EXPECT_FALSE(wxIsBusy());
        return true;
    };
    UiScript script;
    script.WaitDialog(kMain)
        .Click(kMain, res::IDC_ADVANCED)
        .WaitDialog(res::IDD_RESULTS)
        .Do([&] {
            // The owner is disabled as a window, while its button still reports its own state as
            // enabled. Code that asks a control for its state must not get a different answer
            // because another dialog is open.
            ownerDisabled = !Open(kMain)->IsEnabled();
            controlKeptState = main.GetDlgItem(res::IDC_ADVANCED)->IsWindowEnabled() != FALSE;
            EXPECT_EQ(Open(res::IDD_RESULTS)->GetParent(), Open(kMain));
        })
        .Key(WXK_RETURN)
        .WaitClosed(res::IDD_RESULTS)
        .Wait("owner enabled again", [] { return Open(kMain)->IsEnabled(); })
        .Click(kMain, IDCANCEL)
        .WaitClosed(kMain);
    EXPECT_EQ(Run(main, script), IDCANCEL);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(controlKeptState);
    EXPECT_FALSE(busyInside);
}

TEST_F(WxBackend, ToolTipsComeFromTheStringTableForEveryControlLabelsIncluded)
{
    constexpr int kMain = res::IDD_CONVERTER_DIALOG;
    ProbeDlg dlg(kMain);
    dlg.EnableToolTips();
    // Maps a control to the number of its text in the string table; 0 means that it has no tip.
    dlg.tipFor = [](int id) { return id == res::IDC_BROWSE_ASE ? 104 : id == IDCANCEL ? 107 : 0; };
    UiScript script;
    script.WaitDialog(kMain)
        .Do([&] {
            wxDialog* dialog = Open(kMain);
            EXPECT_EQ(ControlOf(kMain, res::IDC_BROWSE_ASE)->GetToolTipText(), "Open ASE file");
            EXPECT_EQ(ControlOf(kMain, IDCANCEL)->GetToolTipText(), "Exit application");
            EXPECT_EQ(ControlOf(kMain, res::IDC_CONVERT)->GetToolTipText(), "");
            EXPECT_EQ(pqwx::FindControlAt(dialog, 6)->GetToolTipText(), ""); // the label "T3D"
            // Labels must be asked about as well, though they have no id of their own and come as
            // IDC_STATIC.
            EXPECT_NE(std::count(dlg.tipRequests.begin(), dlg.tipRequests.end(), res::IDC_STATIC), 0);
            // Swaps the mapping while the dialog runs. Convert had no tip so far, so its new text
            // can appear only if the tip is asked for again when the pointer comes to the control.
            dlg.tipFor = [](int id) { return id == res::IDC_CONVERT ? 108 : 0; };
        })
        .Click(kMain, res::IDC_ADVANCED) // passes over Convert on its way
        .Do([] { PointAt(ControlOf(kMain, res::IDC_CONVERT)); })
        .Wait("Convert's tip asked again",
              [] { return ControlOf(kMain, res::IDC_CONVERT)->GetToolTipText() == "Convert ASE file to T3D file"; })
        .Do([&] { dlg.EndDialog(IDOK); });
    Run(dlg, script);
}

TEST_F(WxBackend, TheAboutEntryIsReachedByF1AndByTheContextMenu)
{
    constexpr int kMain = res::IDD_CONVERTER_DIALOG;
    ProbeDlg dlg(kMain);
    // Extends the system menu as the dialog starts. The entry's number, 16, is what comes back
    // through sysCommands, whether it is reached by key or by menu.
    dlg.onInit = [](ProbeDlg& d) {
        CMenu* menu = d.GetSystemMenu(FALSE);
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, 16, "About Polyquill Convertor");
        d.SendMessage(WM_SETICON, ICON_BIG, res::IDR_MAINFRAME);
    };
    UiScript script;
    script.WaitDialog(kMain)
        .Do([] {
            // One line for each appended entry: a dash for the separator, and the number and text
            // for an item.
            EXPECT_EQ(pqwx::SystemMenuText(Open(kMain)), "-\n16 About Polyquill Convertor\n");
            // One WM_SETICON is enough to give the window both images of the icon resource.
            EXPECT_EQ(Open(kMain)->GetIcons().GetIconCount(), 2u);
        })
        .Click(kMain, res::IDC_BROWSE_ASE)
        .Key(WXK_F1)
        .Wait("About by F1", [&] { return dlg.sysCommands.size() == 1; })
        .RightClick(kMain, res::IDC_ADVANCED)
        .Key(WXK_DOWN)
        .Key(WXK_DOWN)
        .Key(WXK_RETURN)
        .Wait("About from the menu", [&] { return dlg.sysCommands.size() == 2; })
        .RightClick(kMain, res::IDC_ADVANCED)
        .Key(WXK_DOWN)
        .Key(WXK_RETURN)
        .WaitClosed(kMain);
    EXPECT_EQ(Run(dlg, script), IDCANCEL);
    // In the context menu two presses of Down reach About and one press reaches the entry for
    // closing, which arrives as 0xF060, the Windows value SC_CLOSE, and ends the dialog with
    // IDCANCEL.
    EXPECT_THAT(dlg.sysCommands, ElementsAre(16u, 16u, 0xF060u));
}

} // namespace
