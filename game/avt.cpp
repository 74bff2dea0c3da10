/*
 * Runs a three-reel slot game as a form whose button and timers drive everything. A click takes 5
 * credits and starts a spinning timer and a stopping timer for each reel. The last stop matches
 * the digits against PayTable, and a win hands over to Timer8, which pays out 5 credits per tick.
 * The handlers pass results to one another through the namespace-level variables below, so the
 * order in which the timers fire matters.
 */
#include "avt.h"

#include <limits>

#include "design_assets.h"
#include "paytable.h"

namespace avt {

std::int32_t Reel1Value = 0;
std::int32_t Reel2Value = 0;
std::int32_t Reel3Value = 0;
std::int32_t Balance = 0;
// Counted in Timer8 ticks, not credits: PayoutTarget is how many ticks a win is owed, PayoutCount
// how many have been paid.
std::int32_t PayoutTarget = 0;
std::int32_t PayoutCount = 0;
std::string Combo3;
std::string Combo2;

// Saturates instead of overflowing: the sum is taken in 64 bits and clamped, so a balance of
// 2147483645 plus 5 becomes 2147483647.
std::int32_t AddCredits(std::int32_t balance, std::int32_t delta) {
    std::int64_t sum = std::int64_t{balance} + delta;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

namespace {
std::string IntToStr(std::int32_t v) { return std::to_string(v); }
}  // namespace

// Timers 1, 3 and 5 spin a reel each, and timers 2, 4 and 6 stop them at 2000, 2500 and 3000 ms.
// Timer6 needs the longest delay, because its handler judges all three reels.
TForm1::TForm1(ui::Application& app)
    : ui::Form(app),
      Image1(*this), Label1(*this), Label2(*this), Label3(*this), Label4(*this), Label6(*this), Label5(*this),
      BitBtn1(*this),
      Timer1(app.loop(), 100), Timer2(app.loop(), 2000), Timer3(app.loop(), 100), Timer4(app.loop(), 2500),
      Timer5(app.loop(), 100), Timer6(app.loop(), 3000), Timer7(app.loop()), Timer8(app.loop(), 110) {
    // The window's design. Its caption "Form1" and its font are not kept:
    // with no caption bar the caption is never seen, the window is named by
    // the application's title, and no text is drawn in the window's font.
    color = ui::clBtnFace;
    keyPreview = true;
    icon = ui::Picture::fromBuiltInBytes(ProgramIcon());

    Image1.setBounds({0, 0, 867, 681});
    Image1.setPicture(ui::Picture::fromBuiltInBytes(FacePicture()));

    const ui::Font reelFont{"Terminal", 333, true, true, ui::clRed};
    // The left edges come to 60, 268 and 476: each step of 208 is the width of 197 plus a gap of
    // 11.
    int reelLeft = 60;
    for (ui::Label* reel : {&Label1, &Label2, &Label3}) {
        reel->setBounds({reelLeft, 192, 197, 321});
        reel->setFont(reelFont);
        reel->setAlignment(ui::Alignment::Center);
        reel->setCaption("7");
        reelLeft += 208;
    }

    Label4.setBounds({336, 640, 105, 28});
    Label4.setFont({"Tahoma", 27, true, false, ui::clLime});
    Label4.setAlignment(ui::Alignment::Right);
    Label4.setCaption("0");

    Label6.setBounds({88, 8, 577, 193});
    Label6.setFont({"Arial", 160, false, false, ui::clRed});
    Label6.setAlignment(ui::Alignment::Center);
    Label6.setCaption("WIN");
    Label6.setVisible(false);

    Label5.setBounds({445, 653, 44, 16});
    Label5.setFont({"Tahoma", 13, false, false, ui::clLime});
    Label5.setAlignment(ui::Alignment::Right);
    Label5.setCaption("balance");
    Label5.setAutoSize(true);  // keeps its right edge at x 489

    BitBtn1.setBounds({472, 552, 79, 79});
    BitBtn1.setGlyph(ui::Picture::fromBuiltInBytes(StartGlyph()));

    // Event bindings.
    onKeyPress = [this](char& key) { FormKeyPress(key); };
    BitBtn1.onClick = [this] { BitBtn1Click(); };
    Timer1.onTimer = [this] { Timer1Timer(); };
    Timer2.onTimer = [this] { Timer2Timer(); };
    Timer3.onTimer = [this] { Timer3Timer(); };
    Timer4.onTimer = [this] { Timer4Timer(); };
    Timer5.onTimer = [this] { Timer5Timer(); };
    Timer6.onTimer = [this] { Timer6Timer(); };
    Timer7.onTimer = [this] { Timer7Timer(); };
    Timer8.onTimer = [this] { Timer8Timer(); };

    FormCreate();
}

void TForm1::FormCreate() {
    app().randomize();
    // 10 is no single digit, so it stands apart from a drawn reel; the windows keep the design's
    // "7" until the first spin tick.
    Reel1Value = 10;
    Reel2Value = 10;
    Reel3Value = 10;
    Balance = 0;
}

void TForm1::FormKeyPress(char& Key) {
    // 27 is the Escape character.
    if (Key == 27) Close();
}

void TForm1::BitBtn1Click() {
    Timer1.setEnabled(true);
    Timer2.setEnabled(true);
    Timer3.setEnabled(true);
    Timer4.setEnabled(true);
    Timer5.setEnabled(true);
    Timer6.setEnabled(true);
    Balance = AddCredits(Balance, -5);
    Label4.setCaption(IntToStr(Balance));
    app().playSound("coins.wav");
    // Timer8Timer counts up from zero to the target, so both must be reset before a new win is
    // judged.
    PayoutTarget = 0;
    PayoutCount = 0;
    // Blocks a second spin while this one runs; Timer6Timer enables the button again, or
    // Timer8Timer after a win.
    BitBtn1.setEnabled(false);
}

void TForm1::Timer1Timer() {
    Reel1Value = app().random(10);
    Label1.setCaption(IntToStr(Reel1Value));
}

// Fires once per spin, as it disables its own timer. Reel1Value keeps the last number drawn, which
// Timer6Timer reads later.
void TForm1::Timer2Timer() {
    Timer1.setEnabled(false);
    app().playSound("in.wav");
    Timer2.setEnabled(false);
}

void TForm1::Timer3Timer() {
    Reel2Value = app().random(10);
    Label2.setCaption(IntToStr(Reel2Value));
}

void TForm1::Timer4Timer() {
    Timer3.setEnabled(false);
    app().playSound("in.wav");
    Timer4.setEnabled(false);
}

void TForm1::Timer5Timer() {
    Reel3Value = app().random(10);
    Label3.setCaption(IntToStr(Reel3Value));
}

void TForm1::Timer6Timer() {
    Timer5.setEnabled(false);
    app().playSound("in.wav");
    Timer6.setEnabled(false);
    // Reels at 7, 7 and 3 give Combo3 "773" and Combo2 "77"; Combo2 ignores the third reel.
    Combo3 = IntToStr(Reel1Value) + IntToStr(Reel2Value) + IntToStr(Reel3Value);
    Combo2 = IntToStr(Reel1Value) + IntToStr(Reel2Value);
    BitBtn1.setEnabled(true);
    BitBtn1.SetFocus();

    // Judge the result. Every rule is tried in turn; a rule that pays empties
    // the combinations, and the marked ones spoil Reel1Value, so no later
    // rule can pay as well.
    for (const PayRule& rule : PayTable) {
        bool holds = false;
        switch (rule.test) {
        case PayRule::Test::Combo3Is: holds = Combo3 == rule.pattern; break;
        case PayRule::Test::Combo2Is: holds = Combo2 == rule.pattern; break;
        case PayRule::Test::Reel1ValueIs: holds = IntToStr(Reel1Value) == rule.pattern; break;
        }
        if (!holds) continue;
        Label6.Show();
        Timer7.setEnabled(true);
        auto windows = ReelWindowTexts(rule.multiplier);
        // The reel windows now show the win's texts instead of the digits; Reel2Value and
        // Reel3Value stay as drawn.
        Label1.setCaption(windows[0]);
        Label2.setCaption(windows[1]);
        Label3.setCaption(windows[2]);
        PayoutTarget = rule.multiplier;
        // Undoes the enabling above, so that no click can reset the counters during the payout.
        BitBtn1.setEnabled(false);
        Timer8.setEnabled(true);
        Combo3.clear();
        Combo2.clear();
        if (rule.marksReel1Value) Reel1Value = 999;
    }
}

void TForm1::Timer7Timer() {
    Label6.Hide();
    Timer7.setEnabled(false);
}

// Pays one stake per tick, so a multiplier of 3 takes three ticks and adds 15 credits. The count
// is raised before it is compared for equality, so the target must be at least 1 for the payout to
// end.
void TForm1::Timer8Timer() {
    PayoutCount += 1;
    Balance = AddCredits(Balance, 5);
    app().playSound("win.wav");
    Label4.setCaption(IntToStr(Balance));
    if (PayoutCount == PayoutTarget) {
        Timer8.setEnabled(false);
        BitBtn1.setEnabled(true);
        BitBtn1.SetFocus();
    }
}

}  // namespace avt
