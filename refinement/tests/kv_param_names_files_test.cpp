// Names and parser as each other's oracle over the models of every hand-made control file in
// the test data (a new file there is taken up without listing it here): every name of the full
// list parses back to the quantity that builds it, and every name the naming walk gives a
// refined number parses to the quantity that builds it, which carries that number; with the
// codes as codewords and decoded. Names too long for their width (" ..?") and the
// magnetic-domain names are outside the parser's families; atoms of a phase that share a label
// share their names, which parse to the first of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "kv_param_names_test_support.h"
#include "kv_pcr_test_support.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/names/kv_param_names.h"
#include "refinement/state/kv_params.h"
#include "refinement/control_file/kv_phase_reader.h"
#include "refinement/state/kv_state.h"

namespace kv {
// A key in failure messages.
inline std::ostream& operator<<(std::ostream& o, const ParameterNameKey& k) {
  return o << "{family " << k.family << " slot " << k.slot << " atom " << k.atom << " vector " << k.vector
           << " phase " << k.phase << " pattern " << k.pattern << "}";
}
}  // namespace kv

namespace {

namespace fs = std::filesystem;
using kv::ParameterNameKey;
using kv_test::built;
using kv_test::parses;

fs::path pcr_folder() { return fs::path(KV_TEST_DATA) / "pcr"; }

// The case that stands for the control files when their folder cannot be read.
constexpr const char* No_Control_Files = "no_control_files";

// The control files of the test data, by name. The list is made while the program starts, also
// when CTest only lists the tests: a folder that cannot be read gives the one case that fails
// when run, never an exception.
std::vector<std::string> control_files() {
  std::vector<std::string> v;
  std::error_code ec;
  for (fs::directory_iterator it(pcr_folder(), ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".pcr") v.push_back(it->path().filename().string());
  if (ec || v.empty()) return {No_Control_Files};
  std::sort(v.begin(), v.end());
  return v;
}

bool is_domain_name(const kv::ParamName& n) {
  return n.view().starts_with("Pop_") || n.view().starts_with("PMagD_");
}

// The parameter number a quantity carries: its number array while the codes are decoded, else
// the number of its codeword.
int32_t number_of(const ParameterNameKey& key) {
  const kv::Param_State& p = kv::params();
  const bool decoded = kv::program().Codes_Decoded;
  auto pick = [&](float code, int32_t number) { return decoded ? number : kv::split_code(code).number; };
  switch (key.family) {
    case kv::Name_Global: return pick(p.Global_Codes(key.slot, key.pattern), p.Global_Numbers(key.slot, key.pattern));
    case kv::Name_Atom: return pick(p.Atom_Codes(key.atom, key.slot), p.Atom_Numbers(key.atom, key.slot));
    case kv::Name_Phase:
      return pick(p.Phase_Codes(key.phase, key.slot, key.pattern), p.Phase_Numbers(key.phase, key.slot, key.pattern));
    case kv::Name_Vector:
      return pick(p.Kvec_Codes(key.phase, key.vector, key.slot), p.Kvec_Numbers(key.phase, key.vector, key.slot));
    default: return 0;
  }
}

// Every quantity of the model's families: global slots of each pattern, atom slots, vector
// components and phase slots of each pattern.
std::vector<ParameterNameKey> quantities() {
  std::vector<ParameterNameKey> v;
  for (int32_t t = 1; t <= kv::dims().npatt; ++t)
    for (int32_t s = 1; s <= kv::NGL; ++s) v.push_back({kv::Name_Global, s, 0, 0, 0, t});
  int32_t first = 0;
  for (int32_t k = 1; k <= kv::runc().Nph; ++k) {
    for (int32_t i = first + 1; i <= first + kv::ph(k).Nat; ++i)
      for (int32_t s = 1; s <= kv::NAT_P; ++s) v.push_back({kv::Name_Atom, s, i, 0, k, 0});
    first += kv::ph(k).Nat;
    for (int32_t q = 1; q <= std::min(kv::ph(k).Nvk, kv::N_EQ); ++q)
      for (int32_t c = 1; c <= 3; ++c) v.push_back({kv::Name_Vector, c, 0, q, k, 0});
    for (int32_t t = 1; t <= kv::dims().npatt; ++t)
      for (int32_t s = 1; s <= kv::MPAR; ++s) v.push_back({kv::Name_Phase, s, 0, 0, k, t});
  }
  return v;
}

// Atom b is a later atom of a's phase with a's label, in a's slot.
bool same_label_atom(const ParameterNameKey& a, const ParameterNameKey& b) {
  return a.family == kv::Name_Atom && b.family == kv::Name_Atom && a.phase == b.phase && a.slot == b.slot &&
         a.atom < b.atom && kv::atom(a.atom).Atom_Label == kv::atom(b.atom).Atom_Label;
}

ParameterNameKey parsed(const kv::ParamName& n, int32_t& status) {
  ParameterNameKey key;
  status = -99;
  kv::Parse_Parameter_Name(n.view(), key, status);
  return key;
}

class NameFiles : public kv_test::PcrTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    PcrTest::SetUp();
    stand_ins_ = kv::pcr_phase_readers();
    whole_ = stand_ins_;
    kv::bind_phase_readers(whole_);
    atoms_ = stand_ins_;
    atoms_.Read_Atom_Lines = whole_.Read_Atom_Lines;
    // The other files of the data folder (profile intensities and the like) beside the control
    // file, and the reflection files whose header the magnetic phases read.
    std::error_code ec;  // an unreadable folder fails the test's own case
    for (fs::directory_iterator it(pcr_folder(), ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() != ".pcr") fs::copy_file(it->path(), it->path().filename());
    kv_test::write_text("a.hkl", "reflections\n CELL: 9.5 6.0 7.0 90.0 100.0 90.0\n");
    kv_test::write_text("b.hkl", "reflections\n Group: P 2/m ; more\n");
  }

  // Reads the control file with the whole phase readers, else with the reader tests' stand-ins
  // (with the atom reader, then alone) that files of the control-file tests are written for.
  // The data and resolution files the file names are made as they are asked for. Returns the
  // readers' name, empty when none read the file.
  std::string read_fixture(const std::string& text) {
    const std::pair<const char*, const kv::PcrPhaseReaders*> kinds[] = {
        {"phase readers", &whole_}, {"stand-ins with the atom reader", &atoms_}, {"stand-ins", &stand_ins_}};
    for (const auto& [kind, readers] : kinds) {
      kv::pcr_phase_readers() = *readers;
      if (read_making_files(text)) return kind;
      errors_.push_back(std::string(kind) + ": " + testing::PrintToString(kv_test::error_lines()));
    }
    return {};
  }

  bool read_making_files(const std::string& text) {
    for (int32_t tries = 0; tries < 32; ++tries) {
      kv::reset_run_state();
      kv::front().File_Code(1) = "";
      if (read(text)) return true;
      const std::optional<std::string> missing = missing_file();
      if (!missing || missing->find('/') != std::string::npos || fs::exists(*missing)) return false;
      kv_test::write_text(*missing, "x\n");
    }
    return false;
  }

  // The file a reading error says does not exist.
  static std::optional<std::string> missing_file() {
    static constexpr std::string_view before = " file: ", after = " does not exist!";
    for (const std::string& line : kv_test::error_lines()) {
      const std::size_t b = line.find(before), e = line.find(after);
      if (b != std::string::npos && e != std::string::npos && e > b + before.size())
        return line.substr(b + before.size(), e - b - before.size());
    }
    return std::nullopt;
  }

  // The quantities that build each name that can parse, in the order of quantities(). Atoms of
  // a phase that share a label share their names: such a name has more than one.
  using Builders = std::map<std::string, std::vector<ParameterNameKey>>;
  static Builders builders() {
    Builders m;
    for (const ParameterNameKey& q : quantities())
      if (const kv::ParamName n = built(q); parses(n)) m[n.str()].push_back(q);
    return m;
  }

  // The name parses to the first quantity that builds it (a later atom of the same label is
  // found as the first, as the labels of restraint lines are); the quantities that build it.
  static const std::vector<ParameterNameKey>* expect_parses_back(const kv::ParamName& n, const Builders& by_name) {
    int32_t status = 0;
    const ParameterNameKey key = parsed(n, status);
    EXPECT_EQ(status, 0) << "[" << n.view() << "]";
    const auto it = by_name.find(n.str());
    if (it == by_name.end()) {
      ADD_FAILURE() << "[" << n.view() << "] is built by no quantity";
      return nullptr;
    }
    const std::vector<ParameterNameKey>& q = it->second;
    EXPECT_EQ(key, q.front()) << "[" << n.view() << "]";
    for (std::size_t i = 1; i < q.size(); ++i)
      EXPECT_TRUE(same_label_atom(q.front(), q[i])) << "[" << n.view() << "] of " << q[i] << " and " << q.front();
    return &q;
  }

  // Every name of the full list parses back to the quantity that builds it.
  static void expect_listed_names_parse_back(const Builders& by_name) {
    const int32_t count = kv::List_All_Parameter_Names();
    int32_t listed = 0;
    for (int32_t i = 0; i < count; ++i) {
      const kv::ParamName& n = kv::name_list().Parameter_Name_List[std::size_t(i)];
      if (!parses(n)) continue;
      ++listed;
      SCOPED_TRACE("listed name " + std::to_string(i + 1));
      expect_parses_back(n, by_name);
    }
    EXPECT_GT(listed, 0);
  }

  // Every name the walk gives number k parses to the quantity that builds it, and one of the
  // quantities that build it carries k.
  static void expect_walked_names_parse_back(const Builders& by_name, int32_t n) {
    if (n < 1) return;
    kv::arrays().NAMPAR.allocate({fio::Bounds{1, n}});
    kv::Set_Parameter_Names(n);
    for (int32_t k = 1; k <= n; ++k) {
      const kv::ParamName& name = kv::arrays().NAMPAR(k);
      if (!parses(name) || is_domain_name(name)) continue;
      SCOPED_TRACE("parameter " + std::to_string(k));
      const std::vector<ParameterNameKey>* q = expect_parses_back(name, by_name);
      if (q == nullptr) continue;
      EXPECT_TRUE(std::any_of(q->begin(), q->end(), [&](const ParameterNameKey& x) { return number_of(x) == k; }))
          << "[" << name.view() << "]";
    }
  }

  kv::PcrPhaseReaders stand_ins_, whole_, atoms_;
  std::vector<std::string> errors_;
};

TEST_P(NameFiles, ListedAndWalkedNamesParseBack) {
  ASSERT_NE(GetParam(), No_Control_Files) << "no control file (.pcr) could be read in " << pcr_folder();
  const std::string kind = read_fixture(kv_test::fixture(GetParam()));
  ASSERT_FALSE(kind.empty()) << GetParam() << " reads with no readers:\n" << testing::PrintToString(errors_);
  RecordProperty("readers", kind);
  SCOPED_TRACE(GetParam() + " read with the " + kind);

  const Builders by_name = builders();  // names depend on the model, not on its codes
  {
    SCOPED_TRACE("codewords");
    expect_listed_names_parse_back(by_name);
    int32_t max = 0;
    kv::Get_Maximum_Lcode(max);
    expect_walked_names_parse_back(by_name, max);
  }
  SCOPED_TRACE("decoded");
  kv::Set_Codewords();
  ASSERT_TRUE(kv::program().Codes_Decoded);
  expect_listed_names_parse_back(by_name);
  expect_walked_names_parse_back(by_name, std::max(kv::codes().Refined_Count, kv::codes().Maximum_Lcode));
}

std::string test_name(const testing::TestParamInfo<std::string>& info) {
  std::string s = info.param.substr(0, info.param.rfind('.'));
  std::replace_if(s.begin(), s.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return s;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NameFiles, ::testing::ValuesIn(control_files()), test_name);

}  // namespace
