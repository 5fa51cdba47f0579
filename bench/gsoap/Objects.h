// Input to gSOAP's soapcpp2: the GetObjects answer as gSOAP's own generated
// structures, the peer that the decoder is measured against.
// soapcpp2 reads these directives only in this exact spelling.
// clang-format off
//gsoap ns1 service name: ObjectManager
//gsoap ns1 service style: rpc
//gsoap ns1 service encoding: encoded
//gsoap ns1 service namespace: urn:UIPSTypes-IIPSObjectManager
//gsoap ns1 schema namespace: urn:UIPSTypes-IIPSObjectManager
//gsoap ns2 schema namespace: urn:UIPSTypes
// clang-format on

enum ns2__TIPSObjectType { otCategory, otInstance, otVariable, otScript, otEvent, otMedia, otLink };

class ns2__TIPSIDs {
 public:
  unsigned short* __ptr;
  int __size;
};

class ns2__TIPSObject {
 public:
  unsigned short ParentID;
  unsigned short ObjectID;
  enum ns2__TIPSObjectType ObjectType;
  std::string ObjectName;
  std::string ObjectInfo;
  std::string ObjectIcon;
  std::string ObjectSummary;
  int ObjectPosition;
  bool ObjectIsReadOnly;
  bool ObjectIsHidden;
  bool IsPersistent;
  bool HasChildren;
  ns2__TIPSIDs* ChildrenIDs;
};

class ns2__TIPSObjects {
 public:
  ns2__TIPSObject** __ptr;
  int __size;
};

int ns1__GetObjects(ns2__TIPSIDs* IDs, ns2__TIPSObjects* return_);
