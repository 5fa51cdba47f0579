<?php
// A client that PHP's SoapClient makes from the stand-in's WSDL documents.
//   php php_client.php BASE_URL INSTANCE ID_A ID_B VARIABLE_ID MISSING_ID SETTINGS_JSON
// Prints what it read as one JSON object; a fault other than the one asked
// for ends it with exit code 1.
[, $base, $instance, $a, $b, $variable, $missing, $settings] = $argv;

function client(string $base, string $service): SoapClient {
    return new SoapClient("$base/wsdl/$service", [
        'cache_wsdl' => WSDL_CACHE_NONE,
        'exceptions' => true,
        'features' => SOAP_SINGLE_ELEMENT_ARRAYS,
    ]);
}

$kernel = client($base, 'IIPSSimpleKernel');
$objects = client($base, 'IIPSObjectManager');
$variables = client($base, 'IIPSVariableManager');
$module = client($base, 'IIPSQuillfern');
$module->__setSoapHeaders(new SoapHeader('urn:UIPSModuleTypes', 'TIDHeader', ['ID' => (int)$instance]));

$module->SetSettings(json_decode($settings));
try {
    $objects->GetObject((int)$missing);
    $fault = null;
} catch (SoapFault $f) {
    $fault = ['code' => $f->faultcode, 'string' => $f->faultstring];
}
$repeated = $objects->GetObjects([(int)$a, (int)$b, (int)$a]);
echo json_encode([
    'version' => $kernel->GetKernelVersion(),
    'list' => $objects->GetObjectList(),
    'object' => $objects->GetObject((int)$a),
    'objects' => $repeated,
    'variable' => $variables->GetVariable((int)$variable),
    'settings' => $module->GetSettings(),
    'fault' => $fault,
], JSON_PRETTY_PRINT | JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES), "\n";
