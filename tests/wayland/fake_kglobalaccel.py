'''A stand-in for KDE's global-accelerator service, as a python-dbusmock template: grants the keys
asked for unless the test marked them taken, and keeps a log of what it was asked.'''

import dbus
from dbusmock import MOCK_IFACE

BUS_NAME = 'org.kde.kglobalaccel'
MAIN_OBJ = '/kglobalaccel'
MAIN_IFACE = 'org.kde.KGlobalAccel'
SYSTEM_BUS = False

COMPONENT = 'org.kde.kglobalaccel.Component'


def load(mock, parameters):
    mock.log_lines = []
    mock.taken = set()
    mock.components = {}


@dbus.service.method(MAIN_IFACE, in_signature='as', out_signature='')
def doRegister(self, action_id):
    self.log_lines.append('doRegister ' + '/'.join(action_id))


@dbus.service.method(MAIN_IFACE, in_signature='s', out_signature='o')
def getComponent(self, name):
    path = '/component/' + name
    if name not in self.components:
        self.AddObject(path, COMPONENT, {}, [])
        self.components[name] = path
    return dbus.ObjectPath(path)


@dbus.service.method(MAIN_IFACE, in_signature='asaiu', out_signature='ai')
def setShortcut(self, action_id, keys, flags):
    granted = [key for key in keys if key not in self.taken]
    self.log_lines.append('setShortcut %s %s flags=%d' % (action_id[1], ','.join(hex(k) for k in keys), flags))
    return dbus.Array(granted, signature='i')


@dbus.service.method(MOCK_IFACE, in_signature='ai', out_signature='')
def SetTaken(self, keys):
    self.taken = set(int(key) for key in keys)


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def EmitPressed(self, component, action):
    message = dbus.lowlevel.SignalMessage(self.components[component], COMPONENT, 'globalShortcutPressed')
    message.append(component, action, dbus.Int64(1234), signature='ssx')
    self.connection.send_message(message)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='as')
def TakeLog(self):
    lines, self.log_lines = self.log_lines, []
    return dbus.Array(lines, signature='s')
