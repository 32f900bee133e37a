// The options every program answers before it runs: what is an option, what each prints and
// on which stream, and the status.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "runtime/program_options.h"

namespace {

constexpr fio::ProgramUsage usage{"kv2k", "[job[.pcr] [data]]\nseq job data first last", "Refines a job.\n"};

struct Answer {
  std::optional<int> status;
  std::string out, err;
};

Answer answer(std::vector<const char*> words) {
  words.insert(words.begin(), "kv2k");
  std::ostringstream out, err;
  Answer a;
  a.status = fio::answer_program_options(static_cast<int>(words.size()), words.data(), usage, out, err);
  a.out = out.str();
  a.err = err.str();
  return a;
}

TEST(ProgramOptions, OptionWords) {
  for (const char* w : {"--help", "-h", "--x", "-v", "--", "-platform"}) EXPECT_TRUE(fio::is_option(w)) << w;
  for (const char* w : {"-", "-1", "-2", "-.5", "job", "a-b", ""}) EXPECT_FALSE(fio::is_option(w)) << w;
}

TEST(ProgramOptions, HelpAndVersionOnStandardOutput) {
  const Answer help = answer({"job", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out,
            "Usage: kv2k [job[.pcr] [data]]\n       kv2k seq job data first last\n       kv2k --help | --version\n\n"
            "Refines a job.\n");
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(answer({"-h"}).out, help.out);

  const Answer version = answer({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kv2k (Korvalin Suite) " + std::string(fio::suite_version()) + "\n");
  EXPECT_NE(fio::suite_version(), "0.0");  // the build passes the project's version
}

TEST(ProgramOptions, UnknownOptionIsOneLineOnStandardError) {
  const Answer a = answer({"pbso4", "--frobnicate", "--help"});
  EXPECT_EQ(a.status, 2);  // the first option decides
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(a.err, "kv2k: unknown option --frobnicate; usage: kv2k [job[.pcr] [data]] (kv2k --help tells more)\n");
}

TEST(ProgramOptions, ArgumentsRunTheProgram) {
  for (const auto& words : std::vector<std::vector<const char*>>{{}, {"pbso4", "pbso4.dat"}, {"file", "-1", "-"}}) {
    const Answer a = answer(words);
    EXPECT_FALSE(a.status.has_value());
    EXPECT_EQ(a.out + a.err, "");
  }
}

// The closing line repeats the last error message noted (the record is the process's own, so
// the cases run in order: before any message, then after each).
TEST(ProgramOptions, FailedRunSaysSoAndWhyOnStandardError) {
  const auto finish = [](int status) {
    std::ostringstream err;
    EXPECT_EQ(fio::finish_program(usage, status, err), status);
    return err.str();
  };
  EXPECT_EQ(finish(0), "");
  EXPECT_EQ(finish(2), "kv2k: the run failed (exit status 2); the messages before this line say why\n");
  const struct {
    const char* noted;
    const char* line;
  } cases[] = {
      {" => Error reading the cell parameters  ", "kv2k: the run failed (exit status 1): Error reading the cell parameters\n"},
      {"The file a.cfl contains nothing", "kv2k: the run failed (exit status 1): The file a.cfl contains nothing\n"},
      {"   ", "kv2k: the run failed (exit status 1): The file a.cfl contains nothing\n"},  // a blank keeps the last
      {" => \n", "kv2k: the run failed (exit status 1): The file a.cfl contains nothing\n"},
      {" => Error reading the TOFTOL values\n => in the file: a.cfl\n",
       "kv2k: the run failed (exit status 1): Error reading the TOFTOL values in the file: a.cfl\n"},
      {"=> x = 2 > 1", "kv2k: the run failed (exit status 1): x = 2 > 1\n"},
  };
  for (const auto& c : cases) {
    fio::note_error_message(c.noted);
    EXPECT_EQ(finish(1), c.line) << c.noted;
  }
  fio::note_error_message(" => Normal end");
  EXPECT_EQ(finish(0), "");  // a run that ends well says nothing, whatever was noted
}

}  // namespace
