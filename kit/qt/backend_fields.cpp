// The backend's dialogs: widgets built from the resource model (laid out in rows and groups,
// or placed at dialog-unit positions), and the field records shown in them again whenever the
// program puts a value.
#include "kit/qt/backend.h"
#include "kit/qt/backend_impl.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace kit::qt {

namespace {

// A list or tree `rows` lines high.
void fit_rows(QAbstractScrollArea* view, int32_t rows) {
  QFontMetrics fm(view->font());
  view->setFixedHeight(rows * (fm.height() + 2) + 2 * view->frameWidth() + 4);
}

// A grid asks for the room of all its columns but of at most `most_rows` rows: a grid that
// the program fills with many rows (48 symmetry operators) scrolls them, and the dialog keeps
// a height that fits the screen with the rest of its fields.
class KitGrid : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  static constexpr int most_rows = 12;
  // Squeezed by its dialog, it still shows its first rows whole (up to three).
  static constexpr int least_rows = 3;
  QSize sizeHint() const override {
    QSize s = QTableWidget::sizeHint();
    if (rowCount() > most_rows) s.setHeight(std::min(s.height(), height_of(most_rows)));
    return s;
  }
  QSize minimumSizeHint() const override {
    QSize s = QTableWidget::minimumSizeHint();
    s.setHeight(std::max(s.height(), height_of(std::min(rowCount(), least_rows))));
    return s;
  }

 private:
  int height_of(int rows) const {
    const int header = horizontalHeader()->isVisible() ? horizontalHeader()->sizeHint().height() : 0;
    const int bar = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->sizeHint().height() : 0;
    return header + rows * verticalHeader()->defaultSectionSize() + bar + 2 * frameWidth();
  }
};

bool is_push_button(const Control& c) { return c.kind == ControlKind::Button; }

// A read-only check box or trackbar: shown as it is, deaf to mouse and keys.
void hold_still(QWidget* w, bool read_only) {
  w->setAttribute(Qt::WA_TransparentForMouseEvents, read_only);
  w->setFocusPolicy(read_only ? Qt::NoFocus : Qt::StrongFocus);
  w->setProperty("kit_read_only", read_only);
}

// A dialog window: a close request is a message, never a close.
class KitDialog : public QDialog {
 public:
  KitDialog(Backend& b, int32_t id) : backend_(b), id_(id) {}
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    Message m;
    m.kind = MsgKind::CloseRequest;
    m.win = id_;
    backend_.queue().post(m);
  }
  void reject() override {}  // Escape does not close a program's dialog behind its back

 private:
  Backend& backend_;
  int32_t id_;
};

// A picture button, radio button or check box: the resource bitmap as its face.
void set_picture_face(Backend& b, const Control& c, QAbstractButton* button) {
  if (c.image == 0) return;
  auto bm = b.resources().bitmaps.find(c.image);
  if (bm == b.resources().bitmaps.end()) return;
  QPixmap px;
  px.loadFromData(reinterpret_cast<const uchar*>(bm->second.bytes.data()), static_cast<uint>(bm->second.bytes.size()));
  button->setIcon(QIcon(px));
  button->setIconSize(px.size());
}

}  // namespace

int32_t Backend::text_dialog_units(const std::string& text) const {
  const QFont font = QApplication::font();  // the dialogs' font
  const double unit = QFontMetrics(font).averageCharWidth() / 4.0;
  return static_cast<int32_t>(std::ceil(QFontMetricsF(font).horizontalAdvance(qs(text)) / unit));
}

void Backend::Impl::place_fixed(LoadedDialog&, const Control& c, QWidget* w, QWidget* parent) {
  // Dialog units: a quarter of the average character width, an eighth of the line height.
  QFontMetrics fm(parent->font());
  double ux = fm.averageCharWidth() / 4.0, uy = fm.height() / 8.0;
  w->setParent(parent);
  w->setGeometry(static_cast<int>(c.at[0] * ux), static_cast<int>(c.at[1] * uy), static_cast<int>(c.at[2] * ux),
                 static_cast<int>(c.at[3] * uy));
}

// Edit, Integer and Real fields: a line edit, or a multi-line edit for a field of more than
// one row.
QWidget* Backend::Impl::build_text_field(DialogState& d, const Control& c, QWidget* parent) {
  const int32_t id = c.id;
  if (c.kind == ControlKind::Edit && c.height > 1) {
    // A multi-line edit: `height` rows of text, lines ended by CR LF or LF.
    auto* t = new QPlainTextEdit(parent);
    t->setFont(QFont("DejaVu Sans Mono", 9));  // texts laid out in columns
    t->setLineWrapMode(QPlainTextEdit::NoWrap);
    if (c.width > 0) t->setMinimumWidth(QFontMetrics(t->font()).averageCharWidth() * std::min(c.width, 120));
    t->setMinimumHeight(QFontMetrics(t->font()).height() * std::min(c.height, 40) + 8);
    QObject::connect(t, &QPlainTextEdit::textChanged, [this, &d, id, t] {
      if (!filling) d.field(id).text = ss(t->toPlainText());
    });
    return t;
  }
  auto* e = new QLineEdit(parent);
  // `width` characters of the texts these fields hold, mostly numbers: a digit is wider than
  // the font's average letter, and a field of 70 characters cut its matrix of nine numbers.
  if (c.width > 0) {
    const QFontMetrics fm(e->font());
    e->setMinimumWidth(std::max(fm.averageCharWidth(), fm.horizontalAdvance('0')) * std::min(c.width, 80) +
                       2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4);
  }
  QObject::connect(e, &QLineEdit::textEdited, [this, &d, id](const QString& t) {
    if (!filling) d.field(id).text = ss(t);
  });
  return e;
}

// A spin box: real or whole numbers, as the field record says.
QWidget* Backend::Impl::build_spin(DialogState& d, const Control& c, QWidget* parent) {
  const int32_t id = c.id;
  if (d.field(id).real_spin) {
    auto* s = new QDoubleSpinBox(parent);
    QObject::connect(s, qOverload<double>(&QDoubleSpinBox::valueChanged), [this, &d, id](double v) {
      if (filling) return;
      d.field(id).real_value = v;
      user_changed(d, id);
    });
    return s;
  }
  auto* s = new QSpinBox(parent);
  s->setRange(c.has_range ? c.lo : -2147483647, c.has_range ? c.hi : 2147483647);
  QObject::connect(s, qOverload<int>(&QSpinBox::valueChanged), [this, &d, id](int v) {
    if (filling) return;
    d.field(id).value = v;
    user_changed(d, id);
  });
  return s;
}

// A radio button, in the button group of the first button of its set.
QWidget* Backend::Impl::build_radio(LoadedDialog& ld, const Control& c, QWidget* parent) {
  DialogState& d = *ld.state;
  const int32_t id = c.id;
  auto* r = new QRadioButton(qs(c.caption), parent);
  set_picture_face(b, c, r);
  int32_t first = d.field(id).radio_first;
  auto& group = ld.radio_groups[first];
  if (!group) group = new QButtonGroup(ld.window);
  group->addButton(r);
  QObject::connect(r, &QRadioButton::toggled, [this, &d, id](bool on) {
    if (filling || !on) return;
    d.select_radio(id);
    user_changed(d, id);
  });
  return r;
}

// A push button: its press is a message after the fields typed into are taken.
QWidget* Backend::Impl::build_push_button(DialogState& d, const Control& c, QWidget* parent) {
  const int32_t id = c.id;
  auto* p = new QPushButton(qs(c.caption), parent);
  p->setAutoDefault(false);
  set_picture_face(b, c, p);
  p->setDefault(c.role == ButtonRole::Ok);  // Enter presses OK, as in any dialog
  QObject::connect(p, &QPushButton::clicked, [this, &d, id] {
    user_entered(d, id);
    Message m;
    m.kind = MsgKind::PushButton;
    m.win = d.id();
    m.value1 = id;
    post(m);
  });
  return p;
}

// A tab control: each page is a dialog of its own built into the page and sharing the focus.
QWidget* Backend::Impl::build_tabs(LoadedDialog& ld, const Control& c, QWidget* parent) {
  DialogState& d = *ld.state;
  const int32_t id = c.id;
  auto* t = new QTabWidget(parent);
  for (const TabPage& p : c.pages) {
    auto* page = new QWidget(t);
    t->addTab(page, qs(p.title));
    load(p.dialog, page).state->share_focus_of(*ld.state);
  }
  // Wide enough for every tab's title (within the screen): the tab bar's scroll arrows hid
  // the last pages' titles.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int room = screen ? screen->availableGeometry().width() * 9 / 10 : 1000;
  t->setMinimumWidth(std::min(room, t->tabBar()->sizeHint().width() + 8));
  QObject::connect(t, &QTabWidget::currentChanged, [this, &d, id](int i) {
    if (filling) return;
    Field& f = d.field(id);
    Message m;
    m.kind = MsgKind::TabChanged;
    m.win = d.id();
    m.value1 = id;
    m.value2 = i + 1;
    m.page_left = f.res->pages[static_cast<std::size_t>(f.page - 1)].dialog;
    m.page_entered = f.res->pages[static_cast<std::size_t>(i)].dialog;
    f.page = i + 1;
    post(m);
  });
  return t;
}

// A tree: choosing an item is a change of the field.
QWidget* Backend::Impl::build_tree(DialogState& d, const Control& c, QWidget* parent) {
  const int32_t id = c.id;
  auto* t = new QTreeWidget(parent);
  t->setHeaderHidden(true);
  if (c.height > 0) fit_rows(t, c.height);
  QObject::connect(t, &QTreeWidget::currentItemChanged, [this, &d, id](QTreeWidgetItem* item, QTreeWidgetItem*) {
    if (filling || !item) return;
    d.field(id).tree_selected = item->data(0, Qt::UserRole).toInt();
    user_changed(d, id);
  });
  // The user's expanding and collapsing is kept in the items.
  auto keep = [this, &d, id](QTreeWidgetItem* item, bool on) {
    if (filling) return;
    const int32_t item_id = item->data(0, Qt::UserRole).toInt();
    for (TreeItem& ti : d.field(id).tree)
      if (ti.id == item_id) ti.expanded = on;
  };
  QObject::connect(t, &QTreeWidget::itemExpanded, [keep](QTreeWidgetItem* item) { keep(item, true); });
  QObject::connect(t, &QTreeWidget::itemCollapsed, [keep](QTreeWidgetItem* item) { keep(item, false); });
  return t;
}

// The text of an edit field and whether it may be typed into.
void Backend::Impl::refresh_text(Field& f, QWidget* w) {
  if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
    QString text = qs(f.text);
    text.replace("\r\n", "\n");
    if (t->toPlainText() != text) t->setPlainText(text);
    t->setReadOnly(f.state == FieldState::ReadOnly);
    return;
  }
  auto* e = static_cast<QLineEdit*>(w);
  if (e->text() != qs(f.text)) {
    e->setText(qs(f.text));
    // A text longer than the field shows its beginning (the cursor would stand at its end).
    if (!e->hasFocus()) e->setCursorPosition(0);
  }
  e->setReadOnly(f.state == FieldState::ReadOnly);
}

// A spin box's range, step, decimals and value.
void Backend::Impl::refresh_spin(Field& f, QWidget* w) {
  if (auto* r = qobject_cast<QDoubleSpinBox*>(w)) {
    // The decimals of the spin's format (f4.2 shows two); without one, as many as the step
    // and the value have (0.5: one), up to six, so a count of half points is no "0.000000".
    auto places = [](double x) {
      int n = 0;
      for (double scaled = std::fabs(x); n < 6 && std::fabs(scaled - std::round(scaled)) > 1e-6 * std::max(1.0, scaled);
           scaled *= 10)
        ++n;
      return n;
    };
    const std::size_t dot = f.format.find('.');
    r->setDecimals(dot == std::string::npos ? std::max(places(f.step), places(f.real_value))
                                            : std::clamp(std::atoi(f.format.c_str() + dot + 1), 0, 12));
    r->setRange(f.has_real_range ? f.real_lo : -1e300, f.has_real_range ? f.real_hi : 1e300);
    r->setSingleStep(f.step);
    r->setValue(f.real_value);
    r->setReadOnly(f.state == FieldState::ReadOnly);
    return;
  }
  auto* s = static_cast<QSpinBox*>(w);
  if (f.has_range) s->setRange(f.lo, f.hi);
  s->setValue(f.value);
  s->setReadOnly(f.state == FieldState::ReadOnly);
}

// A tree rebuilt from its items, with their expansion and the selection.
void Backend::Impl::refresh_tree(Field& f, QWidget* w) {
  auto* t = static_cast<QTreeWidget*>(w);
  t->clear();
  std::map<int32_t, QTreeWidgetItem*> items;
  for (const TreeItem& ti : f.tree) {
    auto parent = items.find(ti.parent);
    auto* item = parent == items.end() ? new QTreeWidgetItem(t) : new QTreeWidgetItem(parent->second);
    item->setText(0, qs(ti.text));
    item->setData(0, Qt::UserRole, ti.id);
    items[ti.id] = item;
  }
  for (const TreeItem& ti : f.tree) items[ti.id]->setExpanded(ti.expanded);
  if (auto sel = items.find(f.tree_selected); sel != items.end()) t->setCurrentItem(sel->second);
}

// A picture: the program's file when it gave one, else the resource bitmap.
void Backend::Impl::refresh_picture(Field& f, QWidget* w) {
  const ResourceSet& set = b.resources();
  auto bm = set.bitmaps.find(f.res->image);
  if (!f.picture.empty()) {
    static_cast<QLabel*>(w)->setPixmap(QPixmap(qs(f.picture)));
  } else if (bm != set.bitmaps.end()) {
    QPixmap px;
    px.loadFromData(reinterpret_cast<const uchar*>(bm->second.bytes.data()),
                    static_cast<uint>(bm->second.bytes.size()));
    static_cast<QLabel*>(w)->setPixmap(px);
  }
}

QWidget* Backend::Impl::build_field(LoadedDialog& ld, const Control& c, QWidget* parent) {
  DialogState& d = *ld.state;
  const int32_t id = c.id;
  QWidget* w = nullptr;
  switch (c.kind) {
    case ControlKind::Label: w = new QLabel(qs(c.caption), parent); break;
    case ControlKind::Edit:
    case ControlKind::Integer:
    case ControlKind::Real: w = build_text_field(d, c, parent); break;
    case ControlKind::Spin: w = build_spin(d, c, parent); break;
    case ControlKind::Check: {
      auto* k = new QCheckBox(qs(c.caption), parent);
      set_picture_face(b, c, k);
      QObject::connect(k, &QCheckBox::toggled, [this, &d, id](bool on) {
        if (filling) return;
        d.field(id).check = on;
        user_changed(d, id);
      });
      w = k;
      break;
    }
    case ControlKind::Radio: w = build_radio(ld, c, parent); break;
    case ControlKind::Combo: {
      auto* k = new QComboBox(parent);
      QObject::connect(k, qOverload<int>(&QComboBox::currentIndexChanged), [this, &d, id](int i) {
        if (filling) return;
        d.field(id).option = i + 1;
        user_changed(d, id);
      });
      w = k;
      break;
    }
    case ControlKind::List: {
      auto* l = new QListWidget(parent);
      if (c.height > 0) fit_rows(l, c.height);
      QObject::connect(l, &QListWidget::currentRowChanged, [this, &d, id](int i) {
        if (filling) return;
        d.field(id).option = i + 1;
        user_changed(d, id);
      });
      w = l;
      break;
    }
    case ControlKind::Button: w = build_push_button(d, c, parent); break;
    case ControlKind::Picture: {
      auto* l = new QLabel(parent);
      w = l;
      break;
    }
    case ControlKind::Grid: {
      auto* t = new KitGrid(parent);
      // The grid asks for the room of all its columns (and of its first rows), so the dialog
      // opens wide enough to show them; the screen bounds it at the first show.
      t->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
      build_grid(ld, c, t);
      w = t;
      break;
    }
    case ControlKind::Tab: w = build_tabs(ld, c, parent); break;
    case ControlKind::Tree: w = build_tree(d, c, parent); break;
    case ControlKind::Trackbar: {
      auto* s = new QSlider(Qt::Horizontal, parent);
      if (c.has_range) s->setRange(c.lo, c.hi);
      QObject::connect(s, &QSlider::valueChanged, [this, &d, id](int v) {
        if (filling) return;
        d.field(id).value = v;
        user_changed(d, id);
      });
      w = s;
      break;
    }
    case ControlKind::Progress: {
      auto* p = new QProgressBar(parent);
      if (c.has_range) p->setRange(c.lo, c.hi);
      w = p;
      break;
    }
    case ControlKind::GlField: w = make_gl_field(*this, d.id(), c); break;
    case ControlKind::Group:
    case ControlKind::Row: break;
  }
  if (w && id != 0) {
    ld.widgets[id] = w;
    w->setObjectName(QString::number(id));
  }
  return w;
}

void Backend::Impl::build_grid(LoadedDialog& ld, const Control& c, QTableWidget* t) {
  DialogState& d = *ld.state;
  const int32_t id = c.id;
  t->setColumnCount(static_cast<int>(c.columns.size()));
  QStringList titles;
  for (const auto& col : c.columns) titles << qs(col.title);
  t->setHorizontalHeaderLabels(titles);
  // A cell shows its text on one line (a symmetry operator is never broken at a sign).
  t->setWordWrap(false);
  // A column's width in characters, when its resource gives one, and never less than its
  // title needs ("Label" over a column of 4 characters was cut).
  const QFontMetrics fm(t->font());
  for (std::size_t i = 0; i < c.columns.size(); ++i)
    if (c.columns[i].width > 0)
      t->setColumnWidth(static_cast<int>(i), std::max(fm.averageCharWidth() * c.columns[i].width + 8,
                                                      fm.horizontalAdvance(qs(c.columns[i].title)) + 12));
  QObject::connect(t, &QTableWidget::itemChanged, [this, &d, id](QTableWidgetItem* item) {
    if (filling) return;
    Field& f = d.field(id);
    int r = item->row() + 1, col = item->column() + 1;
    if (r > f.rows || col > f.columns()) return;
    Cell& cell = f.cell(col, r);
    if (f.column(col).kind == ControlKind::Check) {
      bool on = item->checkState() == Qt::Checked;
      if (on == cell.check) return;
      cell.check = on;
      user_changed(d, id, col, r);
    } else if (f.column(col).kind == ControlKind::Combo) {
      // A typed entry text chooses that entry (the first whose text without its trailing
      // blanks is the same).
      const auto& items = f.column(col).items;
      auto bare = [](std::string t) { return t.erase(t.find_last_not_of(' ') + 1); };
      const std::string typed = bare(ss(item->text()));
      const auto at = std::find_if(items.begin(), items.end(), [&](const std::string& e) { return bare(e) == typed; });
      if (at != items.end()) cell.option = static_cast<int32_t>(at - items.begin()) + 1;
    } else {
      cell.text = ss(item->text());
    }
  });
  QObject::connect(t, &QTableWidget::currentCellChanged, [this, &d, id](int r, int col, int, int) {
    if (r >= 0 && col >= 0) user_entered(d, id, col + 1, r + 1);
  });
}

namespace {

// A slider under its caption: a row of a label and a trackbar, or a trackbar with its label=.
bool captioned_slider(const Control& c) {
  if (c.kind == ControlKind::Trackbar) return !c.label.empty();
  return c.kind == ControlKind::Row && c.children.size() == 2 && c.children[0].kind == ControlKind::Label &&
         c.children[1].kind == ControlKind::Trackbar;
}

// A row of buttons followed by a row of as many labels: the labels are the buttons' captions,
// one under each.
bool captions_below(const std::vector<Control>& cs, std::size_t i) {
  if (i + 1 >= cs.size() || cs[i].kind != ControlKind::Row || cs[i + 1].kind != ControlKind::Row) return false;
  const std::vector<Control>& buttons = cs[i].children;
  const std::vector<Control>& captions = cs[i + 1].children;
  auto label = [](const Control& c) { return c.kind == ControlKind::Label && c.label.empty(); };
  return buttons.size() >= 2 && buttons.size() == captions.size() &&
         std::all_of(buttons.begin(), buttons.end(), is_push_button) && std::all_of(captions.begin(), captions.end(), label);
}

// Sliders one under the other start at one x: their captions take the widest one's width.
void align_captions(std::vector<QLabel*>& run) {
  if (run.size() >= 2) {
    int widest = 0;
    for (QLabel* l : run) widest = std::max(widest, l->sizeHint().width());
    for (QLabel* l : run) l->setMinimumWidth(widest);
  }
  run.clear();
}

}  // namespace

void Backend::Impl::build_captioned_buttons(LoadedDialog& ld, const Control& buttons, const Control& captions,
                                            QBoxLayout* layout, QWidget* parent) {
  // Columns of one width across the row, a button and its caption centred in each.
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(2);
  layout->addLayout(grid);
  for (std::size_t k = 0; k < buttons.children.size(); ++k) {
    const int col = static_cast<int>(k);
    grid->setColumnStretch(col, 1);
    if (QWidget* b = build_field(ld, buttons.children[k], parent)) grid->addWidget(b, 0, col, Qt::AlignHCenter);
    if (QWidget* l = build_field(ld, captions.children[k], parent)) grid->addWidget(l, 1, col, Qt::AlignHCenter);
  }
}

void Backend::Impl::build_children(LoadedDialog& ld, const std::vector<Control>& cs, QBoxLayout* layout,
                                   QWidget* parent) {
  const bool column = dynamic_cast<QHBoxLayout*>(layout) == nullptr;
  std::vector<QLabel*> sliders;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const Control& c = cs[i];
    if (!column || !captioned_slider(c)) align_captions(sliders);
    if (column && captions_below(cs, i)) {
      build_captioned_buttons(ld, c, cs[i + 1], layout, parent);
      ++i;
      continue;
    }
    if (c.kind == ControlKind::Row) {
      auto* row = new QHBoxLayout;
      layout->addLayout(row);
      // A row of push buttons only is a button row: right-aligned, buttons at their own width.
      bool buttons = !c.children.empty() && std::all_of(c.children.begin(), c.children.end(), is_push_button);
      if (buttons) row->addStretch(1);
      build_children(ld, c.children, row, parent);
      if (column && captioned_slider(c) && row->count() >= 1)
        if (auto* caption = qobject_cast<QLabel*>(row->itemAt(0)->widget())) sliders.push_back(caption);
      continue;
    }
    if (c.kind == ControlKind::Group) {
      auto* g = new QGroupBox(qs(c.caption), parent);
      auto* inner = new QVBoxLayout(g);
      build_children(ld, c.children, inner, g);
      layout->addWidget(g);
      if (c.id != 0) {
        ld.widgets[c.id] = g;
        g->setObjectName(QString::number(c.id));
      }
      continue;
    }
    QWidget* w = build_field(ld, c, parent);
    if (!w) continue;
    if (!c.label.empty()) {
      auto* pair = new QHBoxLayout;
      auto* caption = new QLabel(qs(c.label), parent);
      if (c.id != 0) ld.labels[c.id] = caption;
      if (column && captioned_slider(c)) sliders.push_back(caption);
      pair->addWidget(caption);
      pair->addWidget(w, 1);
      layout->addLayout(pair);
    } else if (c.kind == ControlKind::Button && !dynamic_cast<QHBoxLayout*>(layout)) {
      layout->addWidget(w, 0, Qt::AlignLeft);  // a button alone keeps its own width
    } else {
      layout->addWidget(w);
    }
  }
  align_captions(sliders);
}

LoadedDialog& Backend::Impl::load(int32_t id, QWidget* host) {
  const ResourceSet& set = b.resources();
  auto it = set.dialogs.find(id);
  if (it == set.dialogs.end()) usage_error("dialog " + std::to_string(id) + " is not in the resources");
  if (dialogs.count(id)) usage_error("dialog " + std::to_string(id) + " is already loaded");
  LoadedDialog& ld = dialogs[id];
  ld.state = std::make_unique<DialogState>(it->second);
  ld.own_window = host == nullptr;
  ld.window = host ? host : new KitDialog(b, id);
  if (ld.own_window) ld.window->setWindowTitle(qs(it->second.title));
  const DialogRes& res = it->second;
  if (res.fixed) {
    for (const Control* c : res.numbered()) {
      // A group placed at its own position is a frame drawn behind the items after it.
      if (c->kind == ControlKind::Group && c->has_at) {
        auto* g = new QGroupBox(qs(c->caption), ld.window);
        ld.widgets[c->id] = g;
        place_fixed(ld, *c, g, ld.window);
        continue;
      }
      if (c->kind == ControlKind::Group || c->kind == ControlKind::Row) continue;
      QWidget* w = build_field(ld, *c, ld.window);
      if (w && c->has_at) place_fixed(ld, *c, w, ld.window);
    }
    QFontMetrics fm(ld.window->font());
    if (res.width > 0)
      ld.window->resize(static_cast<int>(res.width * fm.averageCharWidth() / 4.0),
                        static_cast<int>(res.height * fm.height() / 8.0));
  } else {
    auto* layout = new QVBoxLayout(ld.window);
    build_children(ld, res.controls, layout, ld.window);
  }
  DialogState* state = ld.state.get();
  state->on_put = [this, id](int32_t field) {
    LoadedDialog& d = loaded(id);
    if (d.state->field(field).kind != ControlKind::Grid) return refresh(d, field);
    const std::pair<int32_t, int32_t> key{id, field};
    if (std::find(pending_grids.begin(), pending_grids.end(), key) == pending_grids.end()) pending_grids.push_back(key);
  };
  for (const Control* c : res.numbered()) refresh(ld, c->id);
  return ld;
}

void Backend::Impl::flush_grids() {
  std::vector<std::pair<int32_t, int32_t>> grids;
  grids.swap(pending_grids);
  for (const auto& [dialog, field] : grids)
    if (dialogs.count(dialog)) refresh(dialogs.at(dialog), field);
}

void Backend::Impl::refresh_grid(Field& f, QTableWidget* t) {
  if (t->columnCount() != f.columns()) {
    t->setColumnCount(f.columns());
    // Cells of another kind are made again below.
    t->clearContents();
  }
  QStringList titles;
  for (const auto& col : f.grid_columns) titles << qs(col.title);
  t->setHorizontalHeaderLabels(titles);
  t->setRowCount(f.rows);
  for (int32_t col = 1; col <= f.columns(); ++col)
    t->setColumnHidden(col - 1, std::find(f.hidden_columns.begin(), f.hidden_columns.end(), col) != f.hidden_columns.end());
  QStringList labels;
  for (const auto& l : f.row_labels) labels << qs(l);
  t->setVerticalHeaderLabels(labels);
  for (int32_t r = 1; r <= f.rows; ++r) {
    for (int32_t col = 1; col <= f.columns(); ++col) {
      Cell& cell = f.cell(col, r);
      const GridColumn& gc = f.column(col);
      QTableWidgetItem* item = t->item(r - 1, col - 1);
      if (!item) {
        item = new QTableWidgetItem;
        t->setItem(r - 1, col - 1, item);
      }
      Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
      FieldState st = f.column_states[static_cast<std::size_t>(col - 1)] == FieldState::Enabled
                          ? cell.state
                          : f.column_states[static_cast<std::size_t>(col - 1)];
      if (cell.hidden) {
        // Nothing shown and nothing to act on; the cell keeps its value.
        item->setText("");
        item->setData(Qt::CheckStateRole, QVariant());
        item->setFlags(Qt::NoItemFlags);
        continue;
      }
      if (gc.kind == ControlKind::Check) {
        item->setText("");
        item->setCheckState(cell.check ? Qt::Checked : Qt::Unchecked);
        if (st == FieldState::Enabled) flags |= Qt::ItemIsUserCheckable;
      } else {
        item->setData(Qt::CheckStateRole, QVariant());
        std::string text = cell.text;
        if (gc.kind == ControlKind::Combo && cell.option >= 1 && cell.option <= static_cast<int32_t>(gc.items.size()))
          text = gc.items[static_cast<std::size_t>(cell.option - 1)];
        item->setText(qs(text));
        if (st == FieldState::Enabled) flags |= Qt::ItemIsEditable;
      }
      if (st == FieldState::Disabled) flags &= ~Qt::ItemIsEnabled;
      item->setFlags(flags);
      if (cell.fg != no_colour) item->setForeground(colour_of(cell.fg));
      if (cell.bg != no_colour) item->setBackground(colour_of(cell.bg));
    }
  }
}

void Backend::Impl::refresh(LoadedDialog& ld, int32_t id) {
  auto it = ld.widgets.find(id);
  if (it == ld.widgets.end()) return;
  QWidget* w = it->second;
  Field& f = ld.state->field(id);
  bool was = filling;
  filling = true;
  const QSignalBlocker block(w);
  w->setEnabled(f.state != FieldState::Disabled);
  // Hidden fields keep their place in the record; only an explicit hide is undone, so a
  // field of a dialog not yet shown is not shown on its own.
  if (w->isHidden() == f.visible) w->setVisible(f.visible);
  if (auto lab = ld.labels.find(id); lab != ld.labels.end() && lab->second->isHidden() == f.visible)
    lab->second->setVisible(f.visible);
  switch (f.kind) {
    case ControlKind::Label: static_cast<QLabel*>(w)->setText(qs(f.text)); break;
    case ControlKind::Edit:
    case ControlKind::Integer:
    case ControlKind::Real: refresh_text(f, w); break;
    case ControlKind::Spin: refresh_spin(f, w); break;
    case ControlKind::Check:
      static_cast<QCheckBox*>(w)->setChecked(f.check);
      hold_still(w, f.state == FieldState::ReadOnly);
      break;
    case ControlKind::Radio: static_cast<QRadioButton*>(w)->setChecked(f.check); break;
    case ControlKind::Combo: {
      auto* k = static_cast<QComboBox*>(w);
      k->clear();
      for (const auto& item : f.items) k->addItem(qs(item));
      k->setCurrentIndex(f.option - 1);
      break;
    }
    case ControlKind::List: {
      auto* l = static_cast<QListWidget*>(w);
      l->clear();
      for (const auto& item : f.items) l->addItem(qs(item));
      l->setCurrentRow(f.option - 1);
      break;
    }
    case ControlKind::Button: static_cast<QPushButton*>(w)->setText(qs(f.text)); break;
    case ControlKind::Grid: refresh_grid(f, static_cast<QTableWidget*>(w)); break;
    case ControlKind::Tab: {
      auto* t = static_cast<QTabWidget*>(w);
      for (int i = 0; i < t->count(); ++i) {
        t->setTabEnabled(i, f.page_enabled[static_cast<std::size_t>(i)]);
        t->setTabText(i, qs(f.page_titles[static_cast<std::size_t>(i)]));
      }
      t->setCurrentIndex(f.page - 1);
      break;
    }
    case ControlKind::Tree: refresh_tree(f, w); break;
    case ControlKind::Trackbar: {
      auto* s = static_cast<QSlider*>(w);
      if (f.has_range) s->setRange(f.lo, f.hi);
      s->setValue(f.value);
      hold_still(w, f.state == FieldState::ReadOnly);
      break;
    }
    case ControlKind::Progress: {
      auto* p = static_cast<QProgressBar*>(w);
      if (f.has_range) p->setRange(f.lo, f.hi);
      p->setValue(f.value);
      break;
    }
    case ControlKind::Picture: refresh_picture(f, w); break;
    case ControlKind::Group: static_cast<QGroupBox*>(w)->setTitle(qs(f.text)); break;
    case ControlKind::GlField:
    case ControlKind::Row: break;
  }
  if (f.kind != ControlKind::Grid) {
    QPalette pal = w->palette();
    if (f.fg != no_colour) pal.setColor(QPalette::Text, colour_of(f.fg)), pal.setColor(QPalette::WindowText, colour_of(f.fg));
    if (f.bg != no_colour) {
      // Edits paint their ground in Base; labels, check boxes and groups in Window, and
      // only when they fill their background at all.
      pal.setColor(QPalette::Base, colour_of(f.bg));
      pal.setColor(QPalette::Window, colour_of(f.bg));
      w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
  }
  filling = was;
}

}  // namespace kit::qt
