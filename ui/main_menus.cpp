// The menu bar and its four pull-downs: File, Edit, Transforms and Options.
#include <string>
#include <vector>

#include "session/session_state.h"
#include "ui/main_screen_windows.h"
#include "ui/save.h"

namespace {

constexpr int kBarRow = 3;
constexpr int kBarCol = 4;
constexpr int kBarCols = 71;
constexpr uint8_t kPullDownAttr = 0x07;
constexpr uint8_t kSelectedAttr = 0x70;

// The common action of the ordinary items: the value is the command the main loop runs.
int StoreMenuCommand(int value) {
  Session.MenuCommand = int16_t(value);
  return value;
}

struct MenuItem {
  std::string markup;  // "@p[%d,0]..." items take their row as the first argument
  int value;
  int (*action)(int) = StoreMenuCommand;
};

struct Menu {
  const char* title;
  int col;  // of the title on the bar; the pull-down hangs under it
  int rows, cols;
  uint8_t frameAttr;
  std::vector<MenuItem> items;
};

std::vector<Menu> Menus() {
  const bool audition = Session.Audition != 0;
  const bool autoRewind = Session.AutoRewind != 0;
  return {
      {"@p[0,6]@f{c1}b[ File ]", 6, 6, 12, 0x08,
       {{"@p[0,0]@fbh1[ New       ]", 25},
        {"@p[1,0]@fbh1[ Open      ]", 1},
        {"@p[2,0]@fbh1[ Save      ]", 3, SaveAction},
        {"@p[3,0]@fbh6[ Save As   ]", 3, SaveAsAction},
        {"@p[4,0]@fbh1[ Delete    ]", 28},
        {"@p[5,0]@fbh2[ Exit      ]", 5}}},
      {"@p[0,22]@f{c2}b[ Edit ]", 22, 11, 18, 0x08,
       {{"@p[0,0]@fbh1[ Undo            ]", 12},
        {"@p[1,0]@fbh3[ Cut             ]", 13},
        {"@p[2,0]@fbh1[ Copy            ]", 14},
        {"@p[3,0]@fbh1[ Paste           ]", 15},
        {"@p[4,0]@fbh1[ Mix Paste       ]", 16},
        {"@p[5,0]@fbh1[ Select All      ]", 17},
        {"@p[6,0]@fbh1[ Delete          ]", 18},
        {"@p[7,0]@fbh1[ Erase           ]", 19},
        {"@p[8,0]@fbh2[ Trim            ]", 20},
        {"@p[9,0]@fbh1[ Insert Silence  ]", 21},
        {"@p[10,0]@fbh2[ Clipboard Info  ]", 27}}},
      {"@p[0,37]@fb[ Transforms ]", 37, 3, 15, 0x70,
       {{"@p[%d,0]@fbh1[ Find Peak   ]", 23},
        {"@p[%d,0]@fbh1[ Normalize   ]", 22},
        {"@p[%d,0]@fbh1[ Scale       ]", 26}}},
      {"@p[0,54]@fb[ Options ]", 54, 3, 16, 0x70,
       {{audition ? "@p[%d,0]@fbh3[ √ Audition    ]" : "@p[%d,0]@fbh1[ Audition      ]", 6},
        {autoRewind ? "@p[%d,0]@fbh8[ √ Auto Rewind ]" : "@p[%d,0]@fbh6[ Auto Rewind   ]", 7},
        {"@p[%d,0]@fbh1[ Set up        ]", 2}}},
  };
}

KitWindow* CreatePullDown(const Menu& menu) {
  KitWindow* w = KitCreateWindow(1, kBarCol + menu.col, menu.rows, menu.cols, kPullDownAttr, kSelectedAttr,
                                 KitBorder::Double);
  KitSetBorderAttr(w, menu.frameAttr);
  for (size_t row = 0; row < menu.items.size(); ++row) {
    const MenuItem& item = menu.items[row];
    KitBinding binding = KitAction(item.action, item.value);
    if (item.markup.starts_with("@p[%d")) {
      KitPrint(w, item.markup, {int(row), binding});
    } else {
      KitPrint(w, item.markup, {binding});
    }
  }
  return w;
}

}  // namespace

void CreateMenuBar() {
  std::vector<Menu> menus = Menus();
  for (size_t i = 0; i < menus.size(); ++i) MainWindows.pullDowns[i] = CreatePullDown(menus[i]);
  KitWindow* bar = KitCreateWindow(kBarRow, kBarCol, 1, kBarCols, Session.MenuAttr, kSelectedAttr, KitBorder::Double);
  MainWindows.menuBar = bar;
  for (size_t i = 0; i < menus.size(); ++i) KitPrint(bar, menus[i].title, {KitPullDown(MainWindows.pullDowns[i])});
}
