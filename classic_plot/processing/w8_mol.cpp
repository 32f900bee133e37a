// The molecular-weight calculator: a question-and-answer dialogue in a scroll window of its
// own (number of different atoms, then each atom's symbol and count), answered with the
// atomic weights, the atomic and weight percentages, the formula and the molecular weight.
#include <string>
#include <vector>

#include "classic_plot/processing/tvm_gen_hkl.h"
#include "classic_plot/processing/w8_atom.h"
#include "classic_plot/processing/w8_mol.h"
#include "classic_plot/processing/weight_module.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;

namespace {

constexpr int32_t max_atoms = 10;
constexpr std::size_t formula_column = 22;  // the formula and the weight end in column 49

struct Atom {
  fio::FStr<4> label;
  float count = 0;
  int32_t slot = 0;
  float atomic_percent = 0, weight_percent = 0;
};

// The calculator's window: lines written without trailing blanks, answers read back.
class Dialogue {
 public:
  Dialogue() {
    Tavimore_params& p = tavimore_params();
    if (it::window_exists(p.mw_window)) it::destroy_window(p.mw_window);
    p.mw_window = it::open_text_window("Molecular weight calculation:", 0.25, 0.01, 0.5, 0.4, it::text_window_style,
                                       0, it::load_icon("tavimore_icon"));
  }
  void say(const std::string& line) const { it::append_line(window(), fio::trim(line)); }
  // An answer line (at most 128 characters); false when nothing could be read.
  bool answer(std::string& line) const {
    if (!it::window_exists(window()) || !it::read_line(window(), line)) return false;
    line = line.substr(0, 128);
    return true;
  }
  void close() const {
    Tavimore_params& p = tavimore_params();
    if (it::window_exists(p.mw_window)) it::destroy_window(p.mw_window);
  }

 private:
  static int32_t window() { return tavimore_params().mw_window; }
};

bool blank(const std::string& s) { return fio::trim(s).empty(); }

// Asks until a line that is not blank and reads as a number through `accept` comes back.
template <class T, class Accept>
bool ask_number(const Dialogue& d, const std::string& question, T& value, Accept&& accept) {
  while (true) {
    d.say("");
    d.say(question);
    std::string line;
    if (!d.answer(line)) return false;
    if (blank(line)) continue;
    T v{};
    if (fio::read_list(line, v).ok() && accept(v)) {
      value = v;
      return true;
    }
  }
}

// The first word of a non-blank answer as the label, cut to 4, left-adjusted, upper case.
bool ask_label(const Dialogue& d, int32_t i, fio::FStr<4>& label) {
  const std::string question = "  > Enter label for atom type #" + fio::edit_i(i, 2) + ":";
  while (true) {
    d.say("");
    d.say(question);
    std::string line;
    if (!d.answer(line)) return false;
    if (blank(line)) continue;
    fio::FStr<4> word;
    (void)fio::read_list(line, word);
    label = fio::upper(fio::adjustl(word.view()));
    return true;
  }
}

int32_t find_slot(const fio::FStr<4>& label) {
  const Weight_module& m = weight_module();
  for (int32_t k = 1; k <= element_slots; ++k) {
    const fio::FStr<4> symbol(m.atomic_symbol[static_cast<std::size_t>(k - 1)].view());
    if (!symbol.blank() && symbol.view() == label.view()) return k;
  }
  return 0;
}

// The formula's next element: symbol and count, the count dropped from 1000 on.
void extend_formula(std::string& formula, const Atom& a) {
  const std::string symbol = weight_module().atomic_symbol[static_cast<std::size_t>(a.slot - 1)].str();
  formula = fio::trim(formula) + symbol.substr(0, 1) + a.label.str().substr(1, 1);
  const auto c = static_cast<int32_t>(a.count);
  if (c < 10) formula = fio::trim(formula) + fio::edit_i(c, 1) + " ";
  else if (c < 100) formula = fio::trim(formula) + fio::edit_i(c, 2) + " ";
  else if (c < 1000) formula = fio::trim(formula) + fio::edit_i(c, 3) + " ";
}

void show_results(const Dialogue& d, std::vector<Atom>& atoms, const std::string& formula) {
  const Weight_module& m = weight_module();
  float w = 0, n = 0;
  for (const Atom& a : atoms) {
    w += a.count * m.atomic_weight[static_cast<std::size_t>(a.slot - 1)];
    n += a.count;
  }
  for (Atom& a : atoms) {
    const float aw = m.atomic_weight[static_cast<std::size_t>(a.slot - 1)];
    a.atomic_percent = 100.0f * a.count / n;
    a.weight_percent = 100.0f * a.count * aw / w;
  }
  d.say("");
  d.say("");
  d.say("    Atom   Atomic weight   Stoechiometry        % atomic        % weight");
  d.say("");
  for (const Atom& a : atoms)
    d.say(fio::line("(a8,10x,f8.4,8x,f6.2,10x,f6.2,10x,f6.2)", a.label.trim(),
                    m.atomic_weight[static_cast<std::size_t>(a.slot - 1)], a.count, a.atomic_percent,
                    a.weight_percent));
  d.say("");
  const std::string f = fio::trim(formula);
  // A formula of 22 characters or more is written as it is, without padding.
  const std::size_t pad = f.size() < formula_column ? formula_column - f.size() : 0;
  d.say(" >> Molecular formula   :  " + std::string(pad, ' ') + f);
  d.say(fio::line("(a,f22.2)", " >> Molecular weight (g):  ", w));
  d.say("");
  d.say("   Press [return] key to exit");
}

}  // namespace

void molecular_weight() {
  std::string formula(64, ' ');
  definition_data();
  const Dialogue d;
  const std::string dashes = "     " + std::string(47, '-');
  for (const std::string& l : {dashes, std::string("            Molecular weight calculation"), dashes, std::string(),
                               std::string("   >> Enter number of different atoms in the molecule (max=10):")})
    d.say(l);
  int32_t n = 0;
  while (true) {
    std::string line;
    if (!d.answer(line)) return;
    if (blank(line)) return d.close();
    if (fio::read_list(line, n).ok()) break;
    // An answer that is not a number: the question again.
    d.say("   >> Enter number of different atoms in the molecule (max=10):");
  }
  if (n == 0 || n > max_atoms) return d.close();
  std::vector<Atom> atoms;
  for (int32_t i = 1; i <= n; ++i) {
    Atom a;
    if (!ask_label(d, i, a.label)) return;
    const std::string question =
        "  > Enter number of atoms (integer value) for atom type #" + fio::edit_i(i, 2) + ":";
    if (!ask_number(d, question, a.count, [](float v) { return v > 0; })) return;
    a.slot = find_slot(a.label);
    if (a.slot == 0) {
      d.say("");
      d.say(" >>> incorrect atomic symbol !!");
      d.say(" Press [return] key to continue");
      std::string line;
      if (d.answer(line)) d.close();
      return;
    }
    if (a.label.len_trim() == 2) a.label(2) = fio::lower(a.label.sub_view(2, 2))[0];
    extend_formula(formula, a);
    atoms.push_back(a);
  }
  show_results(d, atoms, formula);
  std::string line;
  if (d.answer(line)) d.close();
}

}  // namespace tvm
