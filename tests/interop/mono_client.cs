// A client on the proxies that Mono's wsdl tool makes from the stand-in's
// WSDL documents (mono_client.sh builds it).
//   mono_client.exe BASE_URL INSTANCE ID_A ID_B VARIABLE_ID MISSING_ID SETTINGS_JSON
// Prints what it read as one JSON object; a fault other than the one asked
// for ends it with an error.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Web.Script.Serialization;
using System.Web.Services.Protocols;

static class MonoClient {
  // A value of the generated types as JSON would hold it: records as
  // dictionaries of their members in declared order, enumerations by name.
  static object Plain(object value) {
    if (value == null || value is string || value.GetType().IsPrimitive) return value;
    if (value is Enum) return value.ToString();
    if (value is IEnumerable) {
      var list = new List<object>();
      foreach (object item in (IEnumerable)value) list.Add(Plain(item));
      return list;
    }
    var record = new Dictionary<string, object>();
    foreach (FieldInfo f in value.GetType().GetFields(BindingFlags.Public | BindingFlags.Instance))
      record[f.Name] = Plain(f.GetValue(value));
    foreach (PropertyInfo p in value.GetType().GetProperties(BindingFlags.Public | BindingFlags.Instance))
      record[p.Name] = Plain(p.GetValue(value, null));
    return record;
  }

  // A record of type T with the members a JSON object names.
  static T Record<T>(Dictionary<string, object> values) where T : new() {
    var record = new T();
    foreach (var pair in values) {
      FieldInfo f = typeof(T).GetField(pair.Key);
      if (f != null) {
        f.SetValue(record, Convert.ChangeType(pair.Value, f.FieldType));
      } else {
        PropertyInfo p = typeof(T).GetProperty(pair.Key);
        p.SetValue(record, Convert.ChangeType(pair.Value, p.PropertyType), null);
      }
    }
    return record;
  }

  static int Main(string[] args) {
    string url = args[0] + "/soap/";
    ushort a = ushort.Parse(args[2]), b = ushort.Parse(args[3]), missing = ushort.Parse(args[5]);
    var json = new JavaScriptSerializer();

    var kernel = new Kernel.IIPSSimpleKernelService { Url = url + "IIPSSimpleKernel" };
    var objects = new Objects.IIPSObjectManagerService { Url = url + "IIPSObjectManager" };
    var module = new Module.IIPSQuillfernService { Url = url + "IIPSQuillfern" };
    // The member the wsdl tool makes for the binding's soap:header.
    module.TIDHeaderValue = new Module.TIDHeader { ID = int.Parse(args[1]) };

    module.SetSettings(
        Record<Module.TQuillfernSettings>(json.Deserialize<Dictionary<string, object>>(args[6])));
    object fault = null;
    try {
      objects.GetObject(missing);
    } catch (SoapHeaderException e) {
      Console.Error.WriteLine("a header fault for an unknown object: " + e.Message);
      return 1;
    } catch (SoapException e) {
      fault = new Dictionary<string, object> { { "code", e.Code.Name }, { "string", e.Message } };
    }
    Console.WriteLine(json.Serialize(new Dictionary<string, object> {
        { "version", kernel.GetKernelVersion() },
        { "list", Plain(objects.GetObjectList()) },
        { "object", Plain(objects.GetObject(a)) },
        { "objects", Plain(objects.GetObjects(new ushort[] { a, b, a })) },
        { "settings", Plain(module.GetSettings()) },
        { "fault", fault },
    }));
    return 0;
  }
}
