// Collection helpers and the serialization wrappers: the operations whose "none" handling or
// ordering a caller could get wrong.
#include "data/collection_utility.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <set>
#include <vector>

#include "data/serialization.h"
#include "data/table_error.h"
#include "engine/random.h"

namespace {

// Calls the collection helpers with small inputs in which a wrong treatment of null, order or
// repeated values would change the result. The helpers taking pointers accept null as "no
// collection", while others take references or return a new collection. The last test covers
// Serialization, which turns a map into two parallel lists and back.
TEST(CollectionUtility, InsertAndRemoveSkipNoneAndRemoveOneOccurrenceEach) {
    std::vector<int> list{1, 2, 2, 3};
    const std::vector<int> twos{2};
    // One 2 in the second list removes one 2 from the first, so {1, 2, 2, 3} keeps the other.
    CollectionUtility::Remove(&list, &twos);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
    CollectionUtility::Insert(&list, &twos);
    // The template arguments are spelled out because none can be deduced from nullptr. Inserting
    // null leaves the list as it is.
    CollectionUtility::Insert<std::vector<int>, std::vector<int>>(&list, nullptr);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 2}));
    std::set<int> set{1, 2};
    CollectionUtility::Remove(&set, &twos);
    EXPECT_EQ(set, (std::set<int>{1}));
    // This form returns a new vector and drops both occurrences of 2, unlike the pointer form
    // above. The 5, which is not in the list, is ignored.
    EXPECT_EQ(CollectionUtility::Remove(std::vector<int>{1, 2, 3, 2}, {2, 5}),
              (std::vector<int>{1, 3}));
}

TEST(CollectionUtility, SetDifferencesAddWithoutEmptying) {
    const std::set<int> src{1, 2, 3};
    const std::set<int> dst{2, 3, 4};
    EXPECT_EQ(CollectionUtility::Except(src, dst), (std::set<int>{1}));
    // Starts with an element that is in neither set, so a call that cleared its output first would
    // be noticed. Different then adds 1, found only in src, to more, and 4, found only in dst, to
    // less.
    std::set<int> more{9};
    std::set<int> less;
    CollectionUtility::Different(src, dst, more, less);
    EXPECT_EQ(more, (std::set<int>{1, 9}));
    EXPECT_EQ(less, (std::set<int>{4}));
}

TEST(CollectionUtility, ArraysTreatNoneAsItsOwnValue) {
    const std::vector<int> a{1, 2};
    const std::vector<int> b{1, 2};
    const std::vector<int> c{2, 1};
    EXPECT_TRUE(CollectionUtility::ArrayEqual<int>(nullptr, nullptr));
    EXPECT_FALSE(CollectionUtility::ArrayEqual<int>(&a, nullptr));
    EXPECT_TRUE(CollectionUtility::ArrayEqual(&a, &b));
    EXPECT_FALSE(CollectionUtility::ArrayEqual(&a, &c));
    EXPECT_EQ(CollectionUtility::ArrayHash<int>(nullptr), 0u);
    // The hash ignores order although ArrayEqual does not: {1, 2} and {2, 1} share a hash but are
    // not equal. An equal hash therefore does not prove equal arrays.
    EXPECT_EQ(CollectionUtility::ArrayHash(&a), CollectionUtility::ArrayHash(&c));
    EXPECT_TRUE(CollectionUtility::NullOrEmpty<std::vector<int>>(nullptr));
    EXPECT_FALSE(CollectionUtility::NullOrEmpty(&a));
    // Growing fills up with zero values, shrinking cuts from the end, and the source array is not
    // changed.
    EXPECT_EQ(CollectionUtility::Resize(a, 3), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(CollectionUtility::Resize(a, 1), (std::vector<int>{1}));
    engine::random::Seed(7);
    const int picked = CollectionUtility::Random(a);
    // Either element is accepted, so the test does not depend on the number sequence behind the
    // seed.
    EXPECT_TRUE(picked == 1 || picked == 2);
}

TEST(CollectionUtility, CopyReplacesTheDestination) {
    std::map<int, int> dst{{9, 9}};
    const std::map<int, int> src{{1, 2}, {3, 4}};
    // Comparing addresses shows that Copy returns the destination itself. Its old entry 9 must be
    // gone afterwards.
    EXPECT_EQ(&CollectionUtility::Copy(dst, src), &dst);
    EXPECT_EQ(dst, src);
    EXPECT_EQ(CollectionUtility::Clone(src), src);
}

TEST(Serialization, MapRoundTripsThroughTwoListsAndRefusesDuplicateKeys) {
    Serialization<int, std::string> wrapper(std::map<int, std::string>{{1, "a"}, {2, "b"}});
    // Fills keys and values from the map, in the map's ascending key order; OnAfterDeserialize
    // goes the other way and rebuilds the map from the lists.
    wrapper.OnBeforeSerialize();
    EXPECT_EQ(wrapper.keys, (std::vector<int>{1, 2}));
    EXPECT_EQ(wrapper.values, (std::vector<std::string>{"a", "b"}));
    wrapper.keys.push_back(3);  // more keys than values: only the common pairs come back
    wrapper.OnAfterDeserialize();
    EXPECT_EQ(wrapper.ToDictionary(), (std::map<int, std::string>{{1, "a"}, {2, "b"}}));
    // Two equal keys raise an error, so neither "a" nor "b" silently wins.
    wrapper.keys = {1, 1};
    wrapper.values = {"a", "b"};
    EXPECT_THROW(wrapper.OnAfterDeserialize(), TableError);
}

}  // namespace
