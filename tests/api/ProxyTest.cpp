// Proxies and the kernel connection without a server: endpoints, the instance
// header, the getters and who keeps what alive.
#include <gtest/gtest.h>

#include "api/UIPSKernel.h"
#include "api/UIPSQuillfern.h"
#include "api/soap/Errors.h"

using namespace pelvane;

namespace {

class ProxyTest : public ::testing::Test {
 protected:
  // ServerHost and ServerPort are shared settings that tests change, so each test starts from
  // localhost:3774.
  void SetUp() override {
    ServerHost = "localhost";
    ServerPort = 3774;
  }
};

}  // namespace

// The URL is fixed when the proxy is made: changing host and port afterwards affects only proxies
// made later.
TEST_F(ProxyTest, EndpointIsBuiltFromTheTargetWhenTheProxyIsMade) {
  auto module = CreateServiceProxy("IIPSQuillfern", 7);
  EXPECT_EQ(module->URL(), "http://localhost:3774/soap/IIPSQuillfern");
  ServerHost = "192.168.1.20";
  ServerPort = 3773;
  auto later = CreateServiceProxy("IIPSSimpleKernel", 0);
  EXPECT_EQ(later->URL(), "http://192.168.1.20:3773/soap/IIPSSimpleKernel");
  EXPECT_EQ(module->URL(), "http://localhost:3774/soap/IIPSQuillfern");
}

// A nonzero instance ID gets a header that is also the only outbound header; ID 0 gets neither
// header nor list entry.
TEST_F(ProxyTest, InstanceHeaderHoldsTheUnsignedIdAndStandsInTheOutboundList) {
  auto module = CreateServiceProxy("IIPSQuillfern", 40000);
  ASSERT_NE(module->InstanceHeader(), nullptr);
  EXPECT_EQ(module->InstanceHeader()->ID, 40000);
  ASSERT_EQ(module->OutHeaders().size(), 1u);
  EXPECT_EQ(module->OutHeaders()[0], module->InstanceHeader());

  auto plain = CreateServiceProxy("IIPSQuillfern", 0);
  EXPECT_EQ(plain->InstanceHeader(), nullptr);
  EXPECT_TRUE(plain->OutHeaders().empty());
}

// Binding looks the service up in the registry; a ServiceInfo that was never registered raises
// ETypeRegistryException.
TEST_F(ProxyTest, BindingNeedsARegisteredService) {
  auto rio = CreateServiceProxy("IIPSQuillfern", 1);
  std::shared_ptr<IIPSQuillfern> module = Bind<IIPSQuillfern>(rio);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(rio->Service()->service, &IIPSQuillfern::Service());

  static const ServiceInfo unknown{
      "IUnknownService", "{11111111-2222-3333-4444-555555555555}", {}, nullptr};
  EXPECT_THROW(rio->Bind(unknown), ETypeRegistryException);
}

// Each getter hands back the same proxy on every call; the casts to IInvokable let proxies of
// unrelated interfaces be compared.
TEST_F(ProxyTest, KernelGettersReturnTheSameProxyEachTime) {
  std::shared_ptr<IIPSKernel> kernel = std::make_shared<TIPSKernel>();
  EXPECT_EQ(kernel->GetScriptEngine(), kernel->GetScriptEngine());
  EXPECT_NE(std::static_pointer_cast<IInvokable>(kernel->GetScriptEngine()),
            std::static_pointer_cast<IInvokable>(kernel->GetEventManager()));
}

// The expired weak pointer shows the kernel was the only owner of the object manager it never
// handed out, while the script engine, still held, stays valid.
TEST_F(ProxyTest, AServiceStillHeldOutlivesItsKernelConnection) {
  std::shared_ptr<IIPSKernel> kernel = std::make_shared<TIPSKernel>();
  std::shared_ptr<IIPSScriptEngine> engine = kernel->GetScriptEngine();
  std::weak_ptr<IIPSObjectManager> objects = kernel->GetObjectManager();
  kernel.reset();
  EXPECT_TRUE(objects.expired());
  ASSERT_NE(engine, nullptr);
}

TEST_F(ProxyTest, KernelGettersFollowTheirOwnOrderToTheRightEndpoints) {
  TIPSKernel kernel;
  const std::pair<IInvokable*, const char*> getters[] = {
      {kernel.GetSimpleKernel().get(), "IIPSSimpleKernel"},
      {kernel.GetModuleLoader().get(), "IIPSModuleLoader"},
      {kernel.GetObjectManager().get(), "IIPSObjectManager"},
      {kernel.GetInstanceManager().get(), "IIPSInstanceManager"},
      {kernel.GetVariableManager().get(), "IIPSVariableManager"},
      {kernel.GetScriptManager().get(), "IIPSScriptManager"},
      {kernel.GetEventManager().get(), "IIPSEventManager"},
      {kernel.GetMediaManager().get(), "IIPSMediaManager"},
      {kernel.GetScriptEngine().get(), "IIPSScriptEngine"},
      {kernel.GetDataHandler().get(), "IIPSDataHandler"},
      {kernel.GetTimerPool().get(), "IIPSTimerPool"},
      {kernel.GetSOAPServer().get(), "IIPSSOAPServer"},
  };
  // Every getter must give a proxy for its own service name and endpoint, with no instance header.
  for (const auto& [service, name] : getters) {
    TIPSRio* rio = ProxyOf(*service);
    ASSERT_NE(rio, nullptr) << name;
    EXPECT_EQ(rio->URL(), std::string("http://localhost:3774/soap/") + name);
    EXPECT_STREQ(rio->Service()->service->name, name);
    EXPECT_EQ(rio->InstanceHeader(), nullptr) << name;
  }
}
