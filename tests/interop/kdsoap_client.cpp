// A client on the classes that KDSoap's kdwsdl2cpp makes from the WSDL
// documents (kdsoap_client.sh builds it).
//   kdsoap_client BASE_URL INSTANCE ID_A ID_B VARIABLE_ID MISSING_ID SETTINGS_JSON
// Prints what it read as one JSON object; a fault other than the one asked
// for ends it with an error. KDSoap's reader keeps only the first child of
// the answer's Body, so a record, which the server writes as a further child
// referred to by href, never reaches it; and its writer declares only the
// operation's namespace, so a record it sends names an xsi:type that does
// not resolve. This client reads simple values, a list of them and a fault.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "kdwsdl_IIPSObjectManager.h"
#include "kdwsdl_IIPSSimpleKernel.h"

namespace {

int fail(const char* what, const QString& error) {
  std::fprintf(stderr, "%s: %s\n", what, qUtf8Printable(error));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 8) return fail("usage", "BASE_URL INSTANCE ID_A ID_B VARIABLE MISSING JSON");
  const QString soap = args[1] + "/soap/";

  IIPSSimpleKernel::IIPSSimpleKernelService kernel;
  kernel.setEndPoint(soap + "IIPSSimpleKernel");
  IIPSObjectManager::IIPSObjectManagerService objects;
  objects.setEndPoint(soap + "IIPSObjectManager");
  QJsonObject got;
  got["version"] = qint64(kernel.getKernelVersion());
  if (!kernel.lastError().isEmpty()) return fail("GetKernelVersion", kernel.lastError());
  QJsonArray list;
  for (unsigned int id : objects.getObjectList().items()) list.append(qint64(id));
  if (!objects.lastError().isEmpty()) return fail("GetObjectList", objects.lastError());
  got["list"] = list;

  objects.getObject(args[6].toUShort());
  // KDSoap gives the fault as one text: "Fault code CODE: STRING".
  const QString fault = objects.lastError();
  const int colon = fault.indexOf(QLatin1String(": "));
  if (colon < 0) return fail("GetObject of a missing object", "no fault: " + fault);
  got["fault"] =
      QJsonObject{{"code", fault.left(colon).section(' ', -1)}, {"string", fault.mid(colon + 2)}};
  std::printf("%s\n", QJsonDocument(got).toJson(QJsonDocument::Compact).constData());
  return 0;
}
