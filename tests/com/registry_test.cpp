/*
 * Tests the in-process class registry behind CLSIDFromProgID and CoCreateInstance. The fixture
 * registers one server whose factory counts its calls and whose objects report their destruction,
 * so a test can tell whether an object was made and whether it is still alive. Registration and
 * the CoInitialize count are global state, hence the reset on both sides of each test. Creation
 * works only while that count is above zero, whereas looking up a programmatic ID needs no
 * initialisation.
 */
#include <gtest/gtest.h>

#include "com/registry.h"
#include "counted_object.h"

namespace hapchigi::com {
namespace {

constexpr CLSID test_clsid{0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        // The factory captures the fixture and writes to its members, so it must not outlive the
        // test; the reset in TearDown drops it.
        register_class(u"Test.Server", test_clsid, [this] {
            ++created_;
            return static_cast<IUnknown*>(
                make_object<testing::CountedObject>(&destroyed_).detach());
        });
    }
    void TearDown() override { reset(); }

    // Puts the arguments the cases vary in a handier order: here the context comes before the
    // outer object, in CoCreateInstance after it.
    HRESULT create(REFCLSID clsid, DWORD context, IUnknown* outer, REFIID iid, void** out) {
        return CoCreateInstance(clsid, outer, context, iid, out);
    }

    int created_ = 0;
    bool destroyed_ = false;
};

TEST_F(Registry, resolves_the_programmatic_id_regardless_of_case) {
    for (const char16_t* id : {u"Test.Server", u"test.server", u"TEST.SERVER"}) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(id, &clsid), S_OK);
        EXPECT_EQ(clsid, test_clsid);
    }
}

TEST_F(Registry, unknown_programmatic_id_is_an_invalid_class_string) {
    // Starts as a valid ID, so the comparison with GUID_NULL proves that the failed lookup cleared
    // it.
    CLSID clsid = test_clsid;
    EXPECT_EQ(CLSIDFromProgID(u"PowerPoint.Application", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, GUID_NULL);
}

TEST_F(Registry, creates_an_object_that_lives_until_its_last_release) {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IDispatch* object = nullptr;
    ASSERT_EQ(create(test_clsid, CLSCTX_SERVER, nullptr, IID_IDispatch,
                     reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(created_, 1);
    IUnknown* unknown = nullptr;
    // QueryInterface adds a second reference. The first Release therefore leaves 1 and the object
    // alive, and the second leaves 0 and destroys it.
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_FALSE(destroyed_);
    EXPECT_EQ(unknown->Release(), 0u);
    EXPECT_TRUE(destroyed_);
    CoUninitialize();
}

// One refused creation: whether COM is initialised first, the arguments for CoCreateInstance, and
// the code it must return. With outer set, the call asks for aggregation.
struct CreateFailure {
    const char* what;
    bool initialise;
    CLSID clsid;
    DWORD context;
    bool outer;
    IID iid;
    HRESULT expected;
};

void PrintTo(const CreateFailure& c, std::ostream* out) {
    *out << c.what;
}

class RegistryFailures : public Registry, public ::testing::WithParamInterface<CreateFailure> {};

TEST_P(RegistryFailures, report_the_standard_code_and_create_nothing_left_alive) {
    const auto& c = GetParam();
    if (c.initialise)
        CoInitialize(nullptr);
    bool outer_destroyed = false;
    // Made for every case but passed only in the aggregation one. It has a flag of its own, so its
    // end is not mistaken for that of the created object.
    auto outer = make_object<testing::CountedObject>(&outer_destroyed);
    // Any non-null address will do; the call must replace it with null when it fails.
    void* out = &created_;
    EXPECT_EQ(create(c.clsid, c.context, c.outer ? outer.get() : nullptr, c.iid, &out), c.expected);
    EXPECT_EQ(out, nullptr);
    // Either the factory never ran or its object is gone again. The second half serves the
    // unsupported interface, which may be noticed only once the object exists and must then not
    // leak it.
    EXPECT_TRUE(created_ == 0 || destroyed_);
    if (c.initialise)
        CoUninitialize();
}

constexpr IID other_iid{0xABCDEF, 0, 0, {}};
// Every row other than unknown_class and not_initialised uses a registered class in an initialised
// state, so just the named argument can cause the refusal. The server runs in process, which is
// why asking for CLSCTX_LOCAL_SERVER alone finds no class.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryFailures,
    ::testing::Values(CreateFailure{"not_initialised", false, test_clsid, CLSCTX_SERVER, false,
                                    IID_IDispatch, CO_E_NOTINITIALIZED},
                      CreateFailure{"unknown_class", true, GUID_NULL, CLSCTX_SERVER, false,
                                    IID_IDispatch, REGDB_E_CLASSNOTREG},
                      CreateFailure{"local_server_only", true, test_clsid, CLSCTX_LOCAL_SERVER,
                                    false, IID_IDispatch, REGDB_E_CLASSNOTREG},
                      CreateFailure{"aggregation", true, test_clsid, CLSCTX_SERVER, true,
                                    IID_IDispatch, CLASS_E_NOAGGREGATION},
                      CreateFailure{"unsupported_interface", true, test_clsid, CLSCTX_SERVER, false,
                                    other_iid, E_NOINTERFACE}),
    [](const auto& info) { return std::string(info.param.what); });

// Two initialisations and one uninitialisation leave a count of 1, so creation still works; the
// second uninitialisation brings it to 0 and creation fails. S_FALSE is a success code that means
// COM was already initialised.
TEST_F(Registry, initialisation_is_counted_per_call) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    IDispatch* object = nullptr;
    EXPECT_EQ(create(test_clsid, CLSCTX_SERVER, nullptr, IID_IDispatch,
                     reinterpret_cast<void**>(&object)),
              S_OK);
    object->Release();
    CoUninitialize();
    EXPECT_EQ(create(test_clsid, CLSCTX_SERVER, nullptr, IID_IDispatch,
                     reinterpret_cast<void**>(&object)),
              CO_E_NOTINITIALIZED);
}

TEST_F(Registry, registration_replaces_and_unregistration_forgets) {
    constexpr CLSID other{0x87654321, 0, 0, {}};
    // The same programmatic ID in another case must replace the entry, not add a second one. The
    // factory may return null because this test never creates an object.
    register_class(u"TEST.server", other, [] { return nullptr; });
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"Test.Server", &clsid), S_OK);
    EXPECT_EQ(clsid, other);
    // Unregistering goes by class ID, yet the programmatic ID that led to it has to disappear too.
    unregister_class(other);
    EXPECT_EQ(CLSIDFromProgID(u"Test.Server", &clsid), CO_E_CLASSSTRING);
}

TEST_F(Registry, reset_forgets_every_class_and_the_initialisation) {
    // Has no matching CoUninitialize, because the reset below is what must bring the count back to
    // zero.
    CoInitialize(nullptr);
    reset();
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"Test.Server", &clsid), CO_E_CLASSSTRING);
    void* out = nullptr;
    EXPECT_EQ(create(test_clsid, CLSCTX_SERVER, nullptr, IID_IDispatch, &out), CO_E_NOTINITIALIZED);
}

} // namespace
} // namespace hapchigi::com
