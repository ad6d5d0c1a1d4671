/*
 * Checks how CommentAuthors takes over comments from another file: adopt() rewrites the author ids
 * and indices of a comment part and updates the list that bytes() then writes. Small builders turn
 * plain values into XML strings, and two readers parse the results back with pugixml, so most
 * expectations compare ids and numbers, not XML text. The parameterized cases check one adoption
 * each; the tests after them cover repeated adoption, reading and writing the list, and damaged
 * input. The list is read only after adopting, since adopt() is what changes it.
 */
#include "engine/opc/xml_text.h"
#include "engine/pml/comment_authors.h"
#include "engine/pml/schema.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace hapchigi::pml {
namespace {

// A whole attribute, pasted into the root start tag by both list builders; without it the p:
// prefix of their elements would be unbound.
const std::string p_namespace = "xmlns:p=\"" + std::string(schema::pml_ns) + "\"";

// The field order matters to the brace lists below: {"3", "Ann", "A", "3", "2"} is id 3 with last
// index 3 and colour 2.
struct Author {
    std::string id, name, initials, last_index = "0", colour = "0";
};

std::string author_list(const std::vector<Author>& authors) {
    std::string out = "<p:cmAuthorLst " + p_namespace + ">";
    // Nothing is escaped here, so a value holding an ampersand, a less-than sign or a double quote
    // would break the XML; the case that needs an ampersand spells out its own list.
    for (const auto& a : authors)
        out += "<p:cmAuthor id=\"" + a.id + "\" name=\"" + a.name + "\" initials=\"" + a.initials +
               "\" lastIdx=\"" + a.last_index + "\" clrIdx=\"" + a.colour + "\"/>";
    return out + "</p:cmAuthorLst>";
}

// "id name initials" of each author, and the last index each holds, by id.
struct ReadAuthors {
    // Kept in document order, which the expectations rely on: a list holding id 7 before id 0 must
    // come back that way.
    std::vector<std::string> authors;
    std::map<std::string, unsigned long long> last_index;
};

ReadAuthors read_authors(const std::string& bytes) {
    pugi::xml_document document;
    // EXPECT and not ASSERT, as GoogleTest's fatal assertions cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(opc::parse_xml(document, bytes)) << bytes;
    EXPECT_STREQ(document.document_element().name(), "p:cmAuthorLst");
    ReadAuthors out;
    // Each child counts as an author whatever its element name, so a foreign element written into
    // the list would show up as an extra entry.
    for (auto author : document.document_element().children()) {
        std::string id = author.attribute("id").value();
        out.authors.push_back(id + " " + author.attribute("name").value() + " " +
                              author.attribute("initials").value());
        out.last_index[id] = opc::number(author.attribute("lastIdx").value());
    }
    return out;
}

// A comment by `author` (none: one naming nobody), with index `index` (none: without one).
std::string comment(std::optional<std::string> author, std::optional<std::string> index = "1") {
    std::string out = "<p:cm";
    // An absent attribute and an empty one are different inputs, hence the optional: nullopt
    // leaves the attribute out altogether.
    if (author)
        out += " authorId=\"" + *author + "\"";
    out += " dt=\"2024-01-01T00:00:00.000\"";
    if (index)
        out += " idx=\"" + *index + "\"";
    return out + "><p:pos x=\"1\" y=\"1\"/><p:text>note</p:text></p:cm>";
}

std::string comment_list(const std::vector<std::string>& comments) {
    std::string out = "<p:cmLst " + p_namespace + ">";
    for (const auto& item : comments)
        out += item;
    return out + "</p:cmLst>";
}

// The author id and index of each comment.
std::vector<std::pair<std::string, std::string>> read_comments(const std::string& bytes) {
    pugi::xml_document document;
    EXPECT_TRUE(opc::parse_xml(document, bytes)) << bytes;
    std::vector<std::pair<std::string, std::string>> out;
    // pugixml gives an empty string for an absent attribute, so a comment without authorId and
    // with index 2 reads as {"", "2"}.
    for (auto node : document.document_element().children())
        out.emplace_back(node.attribute("authorId").value(), node.attribute("idx").value());
    return out;
}

// Ann wrote two comments in the file they come from, Bob one.
const std::vector<Author> theirs{{"0", "Ann", "A", "2", "0"}, {"1", "Bob", "B", "1", "1"}};

struct AdoptCase {
    std::string name;
    std::vector<Author> ours;
    std::vector<std::string> comments;
    std::vector<std::string> authors_after;
    // Author id and index of each comment; an empty index: any the author has not used.
    std::vector<std::pair<std::string, std::string>> comments_after;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AdoptCase; a failure then shows the case name instead of the raw bytes of the struct.
void PrintTo(const AdoptCase& test, std::ostream* out) {
    *out << test.name;
}

class AdoptComments : public ::testing::TestWithParam<AdoptCase> {};

// Whatever index a comment gets, its author's last index covers it and no other comment of
// that author has it, or a later comment would take it again.
TEST_P(AdoptComments, renumbers_authors_and_indices_into_the_list) {
    const auto& test = GetParam();
    // A case without authors passes an empty string, not a list element without children.
    CommentAuthors ours(test.ours.empty() ? "" : author_list(test.ours));
    auto adopted = ours.adopt(comment_list(test.comments), CommentAuthors(author_list(theirs)));
    auto authors = read_authors(ours.bytes());
    EXPECT_EQ(authors.authors, test.authors_after);
    auto comments = read_comments(adopted);
    // Fatal, because the loop below indexes both vectors with the same i.
    ASSERT_EQ(comments.size(), test.comments_after.size()) << adopted;
    std::set<std::pair<std::string, std::string>> seen;
    for (std::size_t i = 0; i < comments.size(); ++i) {
        const auto& [author, index] = comments[i];
        const auto& expected = test.comments_after[i];
        EXPECT_EQ(author, expected.first) << i << ": " << adopted;
        if (!expected.second.empty()) {
            EXPECT_EQ(index, expected.second) << i << ": " << adopted;
        }
        // The pair is what must be unique: two authors may both have index 1, but one author may
        // not have it twice.
        EXPECT_TRUE(seen.insert(comments[i]).second) << i << " repeats an index: " << adopted;
        // An id missing from the list must not reach operator[], which would insert it with 0: the
        // untouched comment {"9", "4"} would then fail as 4 > 0.
        if (authors.last_index.contains(author)) {
            EXPECT_LE(opc::number(index), authors.last_index[author]) << i << ": " << adopted;
        }
    }
}

// Ids in the comments are those of the source list, so "0" is Ann and "1" is Bob there. With Ann
// known here as id 3 with last index 3, her comments 1 and 2 become {"3", "4"} and {"3", "5"}.
// With ids 7 and 0 taken, Bob gets 8, although the list has only two entries. The names become
// part of the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdoptComments,
    ::testing::Values(AdoptCase{"first_author_of_an_empty_list",
                                {},
                                {comment("0", "1"), comment("0", "2")},
                                {"0 Ann A"},
                                {{"0", ""}, {"0", ""}}},
                      AdoptCase{"known_author_continues_her_indices",
                                {{"3", "Ann", "A", "3", "2"}},
                                {comment("0", "1"), comment("0", "2")},
                                {"3 Ann A"},
                                {{"3", "4"}, {"3", "5"}}},
                      AdoptCase{"same_name_other_initials_is_someone_else",
                                {{"3", "Ann", "AN", "3", "0"}},
                                {comment("0", "1")},
                                {"3 Ann AN", "4 Ann A"},
                                {{"4", ""}}},
                      AdoptCase{"new_id_is_above_every_id_in_use",
                                {{"7", "Cy", "C", "0", "0"}, {"0", "Di", "D", "0", "1"}},
                                {comment("1", "1")},
                                {"7 Cy C", "0 Di D", "8 Bob B"},
                                {{"8", ""}}},
                      AdoptCase{"each_author_mapped_on_their_own",
                                {{"0", "Bob", "B", "0", "0"}},
                                {comment("0", "1"), comment("1", "1"), comment("0", "2")},
                                {"0 Bob B", "1 Ann A"},
                                {{"1", ""}, {"0", "1"}, {"1", ""}}},
                      AdoptCase{"comment_without_index_gets_one",
                                {{"0", "Ann", "A", "5", "0"}},
                                {comment("0", std::nullopt)},
                                {"0 Ann A"},
                                {{"0", "6"}}},
                      // Comments naming no author of their file are left as they are.
                      AdoptCase{"unknown_author_is_left_alone",
                                {{"0", "Bob", "B", "0", "0"}},
                                {comment("9", "4"), comment(std::nullopt, "2")},
                                {"0 Bob B"},
                                {{"9", "4"}, {"", "2"}}}),
    [](const auto& info) { return info.param.name; });

// The second adoption must find the Ann added by the first, by name and initials, and go on from
// her last index, although the source numbers its comments from 1 again.
TEST(CommentAuthors, adopting_again_keeps_one_author_and_new_indices) {
    CommentAuthors ours("");
    CommentAuthors source(author_list(theirs));
    auto first = read_comments(ours.adopt(comment_list({comment("0", "1")}), source));
    auto second =
        read_comments(ours.adopt(comment_list({comment("0", "1"), comment("0", "2")}), source));
    auto authors = read_authors(ours.bytes());
    EXPECT_EQ(authors.authors, std::vector<std::string>{"0 Ann A"});
    // Shared by both rounds, since an index repeated between them is the failure looked for.
    std::set<std::string> indices;
    for (const auto& comments : {first, second}) {
        for (const auto& [author, index] : comments) {
            EXPECT_EQ(author, "0");
            EXPECT_TRUE(indices.insert(index).second) << index << " given twice";
            EXPECT_LE(opc::number(index), authors.last_index["0"]);
        }
    }
}

TEST(CommentAuthors, reads_and_writes_the_list) {
    struct Case {
        std::string name, xml;
        std::vector<std::string> authors;
    };
    // Empty and broken input both have to give an empty list that still writes a well-formed root.
    // In the last case the x: prefix must come out as p:, the extLst must not be taken for an
    // author, and the ampersand must survive being decoded and escaped again.
    const std::vector<Case> cases{
        {"none", "", {}},
        {"not well-formed", "<p:cmAuthorLst " + p_namespace + "><p:cmAuthor", {}},
        {"usual", author_list(theirs), {"0 Ann A", "1 Bob B"}},
        {"other prefix, other children",
         "<x:cmAuthorLst xmlns:x=\"" + std::string(schema::pml_ns) +
             "\"><x:extLst/><x:cmAuthor id=\"4\" name=\"Eve &amp; co\" initials=\"E\" "
             "lastIdx=\"9\" clrIdx=\"3\"/></x:cmAuthorLst>",
         {"4 Eve & co E"}},
    };
    for (const auto& test : cases) {
        auto bytes = CommentAuthors(test.xml).bytes();
        EXPECT_EQ(read_authors(bytes).authors, test.authors) << test.name << ": " << bytes;
        // Written and read again, nothing is lost.
        EXPECT_EQ(CommentAuthors(bytes).bytes(), bytes) << test.name;
    }
    // The loop compares only ids, names and initials; last indices need their own check, or a list
    // that reset them to 0 would pass.
    auto kept = read_authors(CommentAuthors(author_list(theirs)).bytes());
    EXPECT_EQ(kept.last_index, (std::map<std::string, unsigned long long>{{"0", 2}, {"1", 1}}));
}

// The part breaks off inside a start tag that already names author 0, Ann in the source. It must
// come back byte for byte, and she must not be added to the list for a comment that was not
// adopted.
TEST(CommentAuthors, a_damaged_comment_part_is_kept_as_it_is) {
    CommentAuthors ours(author_list({{"0", "Bob", "B", "0", "0"}}));
    const std::string damaged = "<p:cmLst " + p_namespace + "><p:cm authorId=\"0\"";
    EXPECT_EQ(ours.adopt(damaged, CommentAuthors(author_list(theirs))), damaged);
    EXPECT_EQ(read_authors(ours.bytes()).authors, std::vector<std::string>{"0 Bob B"});
}

} // namespace
} // namespace hapchigi::pml
