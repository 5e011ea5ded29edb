// A fixture for the import and export tests: the headless host with a fresh list, run in
// a folder of its own so that files written by one test never meet another's.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "exchange/exchange_file.h"
#include "exchange/scan_report.h"
#include "support/headless_fixture.h"
#include "support/scratch_folder.h"

namespace exchange_testing {

class ExchangeTest : public testing_support::HeadlessTest {
 protected:
  static void WriteFile(const std::string& name, const std::string& bytes) {
    testing_support::WriteFile(name, bytes);
  }
  static std::string ReadFile(const std::string& name) { return testing_support::ReadFile(name); }
  // Lines joined and ended by CR LF.
  static std::string DosLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }
  // The objects behind the head in list order, each as its exchange line.
  static std::vector<std::string> Objects() {
    std::vector<std::string> lines;
    for (store::SpaceObject* p = store::ListHead->Next; p; p = p->Next)
      lines.push_back(exchange::ExchangeLine(*p));
    return lines;
  }
  // Screen rows From..To without their trailing blanks.
  static std::vector<std::string> Rows(int from, int to) {
    std::vector<std::string> rows;
    for (int r = from; r <= to; ++r) {
      std::string row = Row(r);
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    return rows;
  }
  // Appends a planetary system behind the last node.
  static store::SpaceObject* AppendPS(int32_t x, int32_t y, int32_t z, int16_t planets,
                                      int16_t moons, const std::string& name) {
    store::SpaceObject* p = Append(store::KindPS, x, y, z);
    p->PlanetsOrStars = planets;
    p->Moons = moons;
    p->Name = name;
    return p;
  }

 private:
  testing_support::ScratchFolder folder_;
};

}  // namespace exchange_testing
