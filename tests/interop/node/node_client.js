// A client that node soap makes from the stand-in's WSDL documents.
//   node node_client.js NODE_MODULES BASE_URL INSTANCE ID_A ID_B VARIABLE_ID MISSING_ID SETTINGS_JSON
// NODE_MODULES is the folder scripts/setup.sh installs node soap into.
// Prints what it read as one JSON object; a fault other than the one asked
// for ends it with an error.
'use strict';

const [modules, base, instance, a, b, , missing, settings] = process.argv.slice(2);
const soap = require(`${modules}/soap`);

// An operation without parameters is called with null: node soap cannot
// call one whose request message has no parts with {}.
const none = null;

async function client(service) {
  return soap.createClientAsync(`${base}/wsdl/${service}`);
}

// The call's result: node soap answers [result, raw answer, ...].
async function call(service, operation, args) {
  const [answer] = await service[`${operation}Async`](args);
  return answer === null ? null : plain(answer.return);
}

const NUMBERS = ['xsd:int', 'xsd:unsignedShort', 'xsd:unsignedInt', 'xsd:double'];

// What node soap read, as JSON: it keeps a value's attributes beside its
// text ($value) where the answer names a type, leaves out the text of an
// empty element, converts only some numeric types, and holds an array's
// items as "item".
function plain(value) {
  if (Array.isArray(value)) return value.map(plain);
  if (value === null || typeof value !== 'object') return value;
  const type = value.attributes ? value.attributes['xsi:type'] : undefined;
  if (type === 'SOAP-ENC:Array') return value.item === undefined ? [] : [].concat(value.item).map(plain);
  if ('$value' in value) return NUMBERS.includes(type) ? Number(value.$value) : value.$value;
  if (type && type.startsWith('xsd:')) return '';
  const record = {};
  for (const [key, member] of Object.entries(value)) if (key !== 'attributes') record[key] = plain(member);
  return record;
}

(async () => {
  const kernel = await client('IIPSSimpleKernel');
  const objects = await client('IIPSObjectManager');
  const module = await client('IIPSQuillfern');
  module.addSoapHeader({ TIDHeader: { ID: Number(instance) } }, '', 'h', 'urn:UIPSModuleTypes');

  await call(module, 'SetSettings', { Settings: JSON.parse(settings) });
  let fault = null;
  try {
    await call(objects, 'GetObject', { ID: Number(missing) });
  } catch (error) {
    const f = error.root.Envelope.Body.Fault;
    fault = { code: f.faultcode, string: f.faultstring };
  }
  const ids = [Number(a), Number(b), Number(a)];
  console.log(JSON.stringify({
    version: await call(kernel, 'GetKernelVersion', none),
    list: await call(objects, 'GetObjectList', none),
    object: await call(objects, 'GetObject', { ID: Number(a) }),
    objects: await call(objects, 'GetObjects', { IDs: { item: ids } }),
    settings: await call(module, 'GetSettings', none),
    fault,
  }));
})().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
