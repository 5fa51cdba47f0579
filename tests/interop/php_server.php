<?php
// A server that PHP's SoapServer makes from the WSDL documents that
// `pelvane-cli wsdl --all DIR` wrote, run as
//   php -S 127.0.0.1:0 -t DIR php_server.php
// Answers /soap/SERVICE from fixture.json; keeps the settings written in
// DIR/settings.json, since every request runs the script anew.

class Api
{
    private ?int $instance = null;
    private array $objects = [];

    public function __construct(private object $fixture, private string $state)
    {
        foreach ($fixture->objects as $o) {
            $this->objects[$o->ObjectID] = $o;
        }
    }

    // SoapServer hands the instance header here before the operation.
    public function TIDHeader(object $header): void
    {
        $this->instance = $header->ID;
    }

    public function GetKernelVersion(): int
    {
        return $this->fixture->kernelVersion;
    }

    public function GetObjectList(): array
    {
        return array_keys($this->objects);
    }

    public function GetObject(int $id): object
    {
        return $this->object($id);
    }

    // A repeated ID gives the same PHP object again: SoapServer writes it once
    // and refers to it from the later item.
    public function GetObjects(array $ids): array
    {
        return array_map(fn ($id) => $this->object($id), $ids);
    }

    public function GetVariable(int $id): object
    {
        if ($id !== $this->fixture->variable->VariableID) {
            throw new SoapFault('Server', "Object #$id is no variable");
        }
        return $this->fixture->variable;
    }

    public function GetSettings(): object
    {
        $this->checkInstance();
        return is_file($this->state)
            ? json_decode(file_get_contents($this->state))
            : $this->fixture->settings;
    }

    public function SetSettings(object $settings): void
    {
        $this->checkInstance();
        file_put_contents($this->state, json_encode($settings));
    }

    private function object(int $id): object
    {
        if (!isset($this->objects[$id])) {
            throw new SoapFault('Server', "Object #$id does not exist");
        }
        return $this->objects[$id];
    }

    private function checkInstance(): void
    {
        if ($this->instance === null) {
            throw new SoapFault('Client', 'TIDHeader missing');
        }
        if ($this->instance !== $this->fixture->instance) {
            throw new SoapFault('Server', "Instance #{$this->instance} does not exist");
        }
    }
}

if (!preg_match('#^/soap/(\w+)$#', $_SERVER['REQUEST_URI'], $m)) {
    http_response_code(404);
    return;
}
$dir = $_SERVER['DOCUMENT_ROOT'];
$fixture = json_decode(file_get_contents(__DIR__ . '/fixture.json'));
$server = new SoapServer("$dir/$m[1].wsdl", ['cache_wsdl' => WSDL_CACHE_NONE]);
$server->setObject(new Api($fixture, "$dir/settings.json"));
$server->handle();
