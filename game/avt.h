// The game: its one window, the machine state and the handlers that play it.
#pragma once

#include <cstdint>
#include <string>

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/timer.h"

namespace avt {

// The machine state. It lives for the whole run, is shared by every handler
// and is never saved.
extern std::int32_t Reel1Value;    // last digit drawn for reel 1; 10 before the first spin, 999 after some wins
extern std::int32_t Reel2Value;
extern std::int32_t Reel3Value;
extern std::int32_t Balance;       // the player's credits; may fall below 0
extern std::int32_t PayoutTarget;  // payout steps owed for the current win
extern std::int32_t PayoutCount;   // payout steps credited so far
extern std::string Combo3;         // the three reels' digits, joined
extern std::string Combo2;         // the first two reels' digits, joined

// Balance plus `delta`, held at the limits of a 32-bit integer rather than
// wrapping round to the other end.
std::int32_t AddCredits(std::int32_t balance, std::int32_t delta);

class TForm1 : public ui::Form {
public:
    explicit TForm1(ui::Application& app);

    // Controls, in creation and paint order.
    ui::Image Image1;
    ui::Label Label1;  // reel window 1
    ui::Label Label2;  // reel window 2
    ui::Label Label3;  // reel window 3
    ui::Label Label4;  // balance amount
    ui::Label Label6;  // the WIN banner
    ui::Label Label5;  // "balance"
    ui::BitBtn BitBtn1;  // START

    ui::Timer Timer1;  // spin tick of reel 1
    ui::Timer Timer2;  // stop of reel 1
    ui::Timer Timer3;  // spin tick of reel 2
    ui::Timer Timer4;  // stop of reel 2
    ui::Timer Timer5;  // spin tick of reel 3
    ui::Timer Timer6;  // stop of reel 3, and the judging of the result
    ui::Timer Timer7;  // hides the WIN banner
    ui::Timer Timer8;  // payout step

    void FormCreate();
    void FormKeyPress(char& Key);
    void BitBtn1Click();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer();
    void Timer5Timer();
    void Timer6Timer();
    void Timer7Timer();
    void Timer8Timer();
};

}  // namespace avt
