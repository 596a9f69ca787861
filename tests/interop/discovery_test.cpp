// A discovering client's walk through root/interop of the real cimxmld,
// listening on HTTP and HTTPS with passwords: the one object manager and
// the system hosting it, its communication mechanisms (one per listener),
// the namespaces in it following creation and deletion, the profiles and
// their central instance; then cimxml-cli server, which must tell the same.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cimxml/cimxml_client.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <cimom/object_path_text.h>

#include "cim_connection.h"
#include "client_error.h"
#include "server_process.h"

namespace {

using httptest::ServerProcess;

std::string utf8(const CIMString *s) { return s ? cimobj::toUtf8(s) : std::string(); }

// The property's value as text ("a,b" for arrays); "null" when null or absent.
std::string valueText(const CIMInstance *instance, const wchar_t *name) {
    const CIMProperty *p = findCIMProperty(getInstanceProperties(instance), name);
    if (!p || isCIMValueNull(p->value)) return "null";
    std::function<std::string(const CIMValue *)> text = [&](const CIMValue *v) -> std::string {
        switch (v->type) {
            case CIM_STRING: return utf8(v->data.string);
            case CIM_UINT16: return std::to_string(v->data.u16);
            case CIM_BOOLEAN: return v->data.boolean ? "true" : "false";
            default:
                if (v->type < CIM_ARRAY) return "type " + std::to_string(v->type);
                std::string joined;
                for (CIMListNode *n = getFirstCIMValue(v->data.array); n; n = getNextCIMValue(n))
                    joined += (joined.empty() ? "" : ",") + text(getCurrentCIMValue(n));
                return joined;
        }
    };
    return text(p->value);
}

std::string pathText(const CIMObjectPath *path) {
    cimobj::PathPtr copy(copyObjectPath(path));
    setObjectPathHost(copy.get(), nullptr);
    return cimobj::toUtf8(cimom::writeObjectPathText(copy.get()));
}

// The operations the walk needs, on the client library through one connection.
class Client {
public:
    explicit Client(const std::string &url) : connection_(remote::parseWbemUrl(url), {}, std::cerr) {}

    // Status of the operation: 0, or the CIM status it failed with.
    int status(const std::function<void()> &operation) {
        try {
            operation();
            return 0;
        } catch (const remote::ClientError &error) {
            return error.status();
        }
    }

    cimobj::ListPtr instances(const std::wstring &className) {
        cimobj::PathPtr path = remote::classPath(interop, className);
        std::string body = connection_.exchange(
            CIMXMLencode_enumerateInstances(path.get(), 1, 0, 0, 0, nullptr, 0), "EnumerateInstances");
        CIMInstanceList *list = nullptr;
        connection_.check(CIMXMLdecode_enumerateInstances(body.c_str(), &list), body);
        return cimobj::ListPtr(list);
    }

    cimobj::ListPtr names(const std::wstring &className) {
        cimobj::PathPtr path = remote::classPath(interop, className);
        std::string body =
            connection_.exchange(CIMXMLencode_enumerateInstanceNames(path.get(), 0), "EnumerateInstanceNames");
        CIMObjectPathList *list = nullptr;
        connection_.check(CIMXMLdecode_enumerateInstanceNames(body.c_str(), &list), body);
        return cimobj::ListPtr(list);
    }

    cimobj::InstancePtr get(const CIMObjectPath *path) {
        std::string body = connection_.exchange(CIMXMLencode_getInstance(path, 0, 0, 0, nullptr, 0), "GetInstance");
        CIMInstance *instance = nullptr;
        connection_.check(CIMXMLdecode_getInstance(body.c_str(), &instance), body);
        return cimobj::InstancePtr(instance);
    }

    // The objects associated with object through association (role: the object's end, or empty).
    cimobj::ListPtr associated(const CIMObjectPath *object, const wchar_t *association, const wchar_t *role = nullptr) {
        cimobj::StringPtr assoc = cimobj::makeString(association);
        cimobj::StringPtr roleText = role ? cimobj::makeString(role) : nullptr;
        std::string body = connection_.exchange(
            CIMXMLencode_associators(object, assoc.get(), nullptr, roleText.get(), nullptr, 0, 0, nullptr, 0),
            "Associators");
        CIMList *list = nullptr;
        connection_.check(CIMXMLdecode_associators(body.c_str(), &list), body);
        return cimobj::ListPtr(list);
    }

    void createNamespace(const std::string &name) {
        cimobj::PathPtr path = remote::classPath(interop, L"CIM_Namespace");
        cimobj::InstancePtr instance(newInstance(cimobj::makeString(L"CIM_Namespace").release(), nullptr, nullptr));
        cimobj::ValuePtr value(newCIMValue(CIM_STRING, cimobj::makeString(cimobj::fromUtf8(name)).release()));
        instanceAddProperty(instance.get(), newProperty(cimobj::makeString(L"Name").release(), nullptr,
                                                        value.release(), CIM_STRING, nullptr, 0));
        std::string body =
            connection_.exchange(CIMXMLencode_createInstance(path.get(), instance.get(), 0), "CreateInstance");
        CIMObjectPath *made = nullptr;
        connection_.check(CIMXMLdecode_createInstance(body.c_str(), &made), body);
        cimobj::PathPtr owner(made);
    }

    void deleteNamespace(const std::string &name) {
        cimobj::PathPtr path = remote::classPath(interop, L"CIM_Namespace");
        cimobj::ValuePtr value(newCIMValue(CIM_STRING, cimobj::makeString(cimobj::fromUtf8(name)).release()));
        objectPathAddKey(path.get(), newPropertyKey(cimobj::makeString(L"Name").release(), nullptr, value.release()));
        std::string body = connection_.exchange(CIMXMLencode_deleteInstance(path.get(), 0), "DeleteInstance");
        connection_.check(CIMXMLdecode_deleteInstance(body.c_str()), body);
    }

    // The path of an enumerated instance, which names it without the namespace.
    cimobj::PathPtr pathOf(const CIMInstance *instance) const {
        cimobj::PathPtr path(copyObjectPath(getInstancePath(instance)));
        setObjectPathNameSpace(path.get(), cimobj::makeString(interop).release());
        return path;
    }

    const std::wstring interop = L"root/interop";

private:
    remote::CimConnection connection_;
};

std::vector<const CIMInstance *> instancesOf(const CIMList *list) {
    std::vector<const CIMInstance *> found;
    for (CIMListNode *n = getFirstCIMInstance(list); n; n = getNextCIMInstance(n))
        found.push_back(getCurrentCIMInstance(n));
    return found;
}

// The values of property over the instances, one a line, in their order.
std::string column(const CIMList *list, const wchar_t *property) {
    std::string text;
    for (const CIMInstance *instance : instancesOf(list)) text += valueText(instance, property) + "\n";
    return text;
}

struct Files {
    std::string folder = testing::TempDir() + "interop_" + std::to_string(getpid());
    std::string cert = folder + "/cert.pem", key = folder + "/key.pem", passwd = folder + "/passwd";
    ~Files() { std::filesystem::remove_all(folder); }
};

TEST(InteropDiscovery, ClientWalkFindsWhatTheServerIsAndTheCliSaysTheSame) {
    Files files;
    std::string command = "mkdir -p " + files.folder +
                          " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                          "-subj /CN=127.0.0.1 -keyout " +
                          files.key + " -out " + files.cert + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(httptest::runCimxmld({"--add-user", "alice", "--passwd", files.passwd}, "secret\n").status, 0);
    ServerProcess server({"--cert", files.cert, "--key", files.key, "--passwd", files.passwd});
    const std::string url = "http://alice:secret@127.0.0.1:" + std::to_string(server.port());
    Client client(url);

    // Exactly one object manager: this product, on this machine's computer system.
    cimobj::ListPtr managers = client.instances(L"CIM_ObjectManager");
    ASSERT_EQ(getLength(managers.get()), 1);
    const CIMInstance *manager = instancesOf(managers.get()).front();
    EXPECT_EQ(valueText(manager, L"ElementName"), "cimxml " CIMXML_VERSION);
    ASSERT_TRUE(getInstancePath(manager));
    cimobj::PathPtr ownPath = client.pathOf(manager);
    const CIMObjectPath *managerPath = ownPath.get();
    cimobj::InstancePtr again = client.get(managerPath);
    EXPECT_EQ(valueText(again.get(), L"Name"), "cimxmld");
    cimobj::ListPtr hosts = client.associated(managerPath, L"CIM_HostedService");
    ASSERT_EQ(getLength(hosts.get()), 1);
    const CIMInstance *computer = instancesOf(hosts.get()).front();
    EXPECT_EQ(valueText(computer, L"Name"), valueText(manager, L"SystemName"));
    EXPECT_EQ(valueText(computer, L"CreationClassName"), valueText(manager, L"SystemCreationClassName"));
    EXPECT_EQ(utf8(getInstancePath(computer)->nameSpace), "root/cimv2");

    // A mechanism per listener, reached from the manager; Basic because of --passwd.
    cimobj::ListPtr mechanisms = client.associated(managerPath, L"CIM_CommMechanismForManager");
    const std::string http = "http:" + std::to_string(server.port()),
                      https = "https:" + std::to_string(server.httpsPort());
    EXPECT_EQ(column(mechanisms.get(), L"Name"), http + "\n" + https + "\n");
    for (const CIMInstance *m : instancesOf(mechanisms.get())) {
        SCOPED_TRACE(valueText(m, L"Name"));
        EXPECT_EQ(utf8(getInstanceName(m)), "CIM_CIMXMLCommunicationMechanism");
        EXPECT_EQ(valueText(m, L"CommunicationMechanism"), "3");
        EXPECT_EQ(valueText(m, L"Version"), "1.2");
        EXPECT_EQ(valueText(m, L"FunctionalProfilesSupported"), "2,3,4,5,6,7,8");
        EXPECT_EQ(valueText(m, L"AuthenticationMechanismsSupported"), "3");
        EXPECT_EQ(valueText(m, L"MultipleOperationsSupported"), "false");
        EXPECT_EQ(valueText(m, L"SystemName"), valueText(manager, L"SystemName"));
    }

    // The namespaces in the manager are the server's own, and follow its changes.
    auto inManager = [&] { return column(client.associated(managerPath, L"CIM_NamespaceInManager").get(), L"Name"); };
    EXPECT_EQ(inManager(), "root/cimv2\nroot/interop\n");
    EXPECT_EQ(column(client.instances(L"CIM_Namespace").get(), L"Name"), inManager());
    EXPECT_EQ(client.status([&] { client.createNamespace("root/walk"); }), 0);
    EXPECT_EQ(inManager(), "root/cimv2\nroot/interop\nroot/walk\n");
    const std::pair<std::function<void()>, int> refusals[] = {
        {[&] { client.createNamespace("ROOT/Walk"); }, 11},   // CIM_ERR_ALREADY_EXISTS
        {[&] { client.createNamespace("root/1st"); }, 4},     // CIM_ERR_INVALID_PARAMETER
        {[&] { client.createNamespace("root//x"); }, 4},
        {[&] { client.deleteNamespace("root/interop"); }, 1},  // built in
        {[&] { client.deleteNamespace("root/cimv2"); }, 1},
        {[&] { client.deleteNamespace("root/walk"); }, 0},
        {[&] { client.deleteNamespace("root/walk"); }, 6},  // CIM_ERR_NOT_FOUND
    };
    for (const auto &[operation, expected] : refusals) EXPECT_EQ(client.status(operation), expected);
    EXPECT_EQ(inManager(), "root/cimv2\nroot/interop\n");

    // The profiles, each central on the one manager; WBEM Server refers to Profile Registration.
    cimobj::ListPtr profiles = client.instances(L"CIM_RegisteredProfile");
    EXPECT_EQ(column(profiles.get(), L"RegisteredName"), "WBEM Server\nProfile Registration\n");
    for (const CIMInstance *profile : instancesOf(profiles.get())) {
        SCOPED_TRACE(valueText(profile, L"RegisteredName"));
        EXPECT_EQ(valueText(profile, L"RegisteredOrganization"), "2");
        EXPECT_EQ(valueText(profile, L"RegisteredVersion"), "1.0.0");
        cimobj::ListPtr central = client.associated(client.pathOf(profile).get(), L"CIM_ElementConformsToProfile");
        ASSERT_EQ(getLength(central.get()), 1);
        EXPECT_EQ(pathText(getInstancePath(instancesOf(central.get()).front())), pathText(managerPath));
    }
    cimobj::ListPtr conforming = client.associated(managerPath, L"CIM_ElementConformsToProfile");
    EXPECT_EQ(column(conforming.get(), L"RegisteredName"), column(profiles.get(), L"RegisteredName"));
    cimobj::ListPtr referenced = client.associated(client.pathOf(instancesOf(profiles.get()).front()).get(),
                                                   L"CIM_ReferencedProfile", L"Dependent");
    EXPECT_EQ(column(referenced.get(), L"RegisteredName"), "Profile Registration\n");

    // The command line tells what the walk found.
    const std::string groups =
        "Basic Read, Basic Write, Schema Manipulation, Instance Manipulation, Association Traversal, "
        "Query Execution, Qualifier Declaration";
    httptest::CommandResult text = httptest::runCommand(CIMXML_CLI_PATH, {"server", url});
    EXPECT_EQ(text.out, "product: cimxml " CIMXML_VERSION "\n"
                        "description: " + valueText(manager, L"Description") + "\n"
                        "object manager: " + pathText(managerPath) + "\n"
                        "interop namespace: root/interop\n"
                        "namespaces: root/cimv2, root/interop\n"
                        "mechanism: " + http + ": CIM-XML 1.2; operations: " + groups + "; authentication: Basic\n"
                        "mechanism: " + https + ": CIM-XML 1.2; operations: " + groups + "; authentication: Basic\n"
                        "profile: DMTF WBEM Server 1.0.0\n"
                        "profile: DMTF Profile Registration 1.0.0\n");
    EXPECT_EQ(text.status, 0) << text.err;
    httptest::CommandResult json = httptest::runCommand(CIMXML_CLI_PATH, {"server", url + "/root/interop", "-o", "json"});
    EXPECT_NE(json.out.find(R"("interop_namespace":"root/interop","namespaces":["root/cimv2","root/interop"])"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(R"({"organization":"DMTF","name":"WBEM Server","version":"1.0.0"})"), std::string::npos);
    httptest::CommandResult elsewhere = httptest::runCommand(CIMXML_CLI_PATH, {"server", url + "/root/cimv2"});
    EXPECT_EQ(elsewhere.err,
              "cimxml-cli: no interop namespace with a CIM_ObjectManager (root/cimv2: CIM_ERR_INVALID_CLASS (5): "
              "class CIM_ObjectManager does not exist in namespace root/cimv2)\n");
    EXPECT_EQ(elsewhere.status, 76);
}

}  // namespace
