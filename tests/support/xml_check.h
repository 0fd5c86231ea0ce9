// What the tests ask of the SVG pictures as XML text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Elements closed in order, attributes quoted, '&' only as an entity.
inline ::testing::AssertionResult WellFormedXml(const std::string& xml) {
    // Names of the elements opened and not yet closed, innermost last; each closing tag must match
    // the last one.
    std::vector<std::string> open;
    // Elements that start while no element is open; a document must have exactly one.
    int roots = 0;
    for (size_t i = 0; i < xml.size();) {
        if (xml.compare(i, 2, "<?") == 0) {
            size_t end = xml.find("?>", i);
            if (end == std::string::npos) return ::testing::AssertionFailure() << "open declaration at " << i;
            i = end + 2;
        } else if (xml.compare(i, 2, "</") == 0) {
            size_t end = xml.find('>', i);
            // The closing name is everything between "</" and the next '>', so "</g >" would not
            // match "g".
            std::string name = xml.substr(i + 2, end - i - 2);
            if (open.empty() || open.back() != name) return ::testing::AssertionFailure() << "</" << name << "> at " << i;
            open.pop_back();
            i = end + 1;
        } else if (xml[i] == '<') {
            // The name ends at the first space, '/' or '>': "<rect x=..." gives "rect".
            size_t j = xml.find_first_of(" />", i + 1);
            std::string name = xml.substr(i + 1, j - i - 1);
            bool quoted = false;
            // A '>' inside a double-quoted value does not end the tag, while a '<' fails even when
            // quoted.
            for (; j < xml.size() && (quoted || xml[j] != '>'); j++) {
                if (xml[j] == '"') quoted = !quoted;
                if (xml[j] == '<') return ::testing::AssertionFailure() << "'<' inside a tag at " << j;
            }
            if (j >= xml.size()) return ::testing::AssertionFailure() << "unclosed tag " << name;
            if (open.empty()) roots++;
            // A tag ending "/>" closes itself and is never pushed.
            if (xml[j - 1] != '/') open.push_back(name);
            i = j + 1;
        } else {
            // In text, compare returns nonzero on a mismatch, so an '&' fails unless it starts one
            // of these four entities.
            if (xml[i] == '&' && xml.compare(i, 5, "&amp;") && xml.compare(i, 4, "&lt;") && xml.compare(i, 4, "&gt;") &&
                xml.compare(i, 6, "&quot;")) {
                return ::testing::AssertionFailure() << "bare '&' at " << i;
            }
            if (xml[i] == '>') return ::testing::AssertionFailure() << "bare '>' at " << i;
            i++;
        }
    }
    if (!open.empty()) return ::testing::AssertionFailure() << "<" << open.back() << "> left open";
    if (roots != 1) return ::testing::AssertionFailure() << roots << " root elements";
    return ::testing::AssertionSuccess();
}
