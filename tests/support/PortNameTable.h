// The table of port names in tests/data/port-names.tsv, which the library's, the tool's and the
// Python module's tests all run through.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexlink_test {

struct PortNameRow {
    std::string name;
    std::string spelt;  // empty: no port name
    int portId = 0;
};

inline std::vector<PortNameRow> readPortNameTable(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::vector<PortNameRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '#') continue;
        std::istringstream fields(line);
        PortNameRow row;
        std::string id;
        std::getline(fields, row.name, '\t');
        std::getline(fields, row.spelt, '\t');
        std::getline(fields, id, '\t');
        if (row.spelt == "-") row.spelt.clear();
        row.portId = std::stoi(id);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace vexlink_test
