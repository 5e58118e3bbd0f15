/*
 * Compares facts already gathered and makes no system calls; the first check that applies gives
 * the verdict.
 */
#include "common/process_check.h"

#include <algorithm>

namespace qv {

bool sameFile(const FileFacts& a, const FileFacts& b) {
  if (a.id && b.id) return *a.id == *b.id;
  if (a.id || b.id) return false;
  return !a.resolved.empty() && a.resolved == b.resolved;
}

EndVerdict stuckCoreVerdict(const ProcessFacts& process, const StuckCoreRule& rule) {
  if (process.session != rule.session) return EndVerdict::OtherSession;
  if (!process.program || std::ranges::find(rule.programs, *process.program) == rule.programs.end())
    return EndVerdict::OtherProgram;
  if (process.closing) return EndVerdict::Closing;
  // With a bound of 30000, a core aged 90000 that answered 2000 ago is NotYetStuck if
  // sinceLastAnswer is set, otherwise End.
  const int64_t silentMs = rule.sinceLastAnswer ? process.sinceAnswerMs.value_or(process.ageMs) : process.ageMs;
  if (silentMs < rule.stuckAfterMs) return EndVerdict::NotYetStuck;
  return EndVerdict::End;
}

}  // namespace qv
