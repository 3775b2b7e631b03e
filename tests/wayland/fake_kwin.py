'''A stand-in for the scripting interface of KDE's compositor (KWin), as a python-dbusmock template: it
takes a script and, told by the test that a window got the focus, makes the call the script would
(callDBus) with that window's class, name and process id. It keeps a log of what it was asked, and of
each report the program answered.'''

import re

import dbus
from dbusmock import MOCK_IFACE

BUS_NAME = 'org.kde.KWin'
MAIN_OBJ = '/Scripting'
MAIN_IFACE = 'org.kde.kwin.Scripting'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.log_lines = []
    mock.scripts = {}
    mock.refuse = bool(parameters.get('refuse', False))


@dbus.service.method(MAIN_IFACE, in_signature='ss', out_signature='i')
def loadScript(self, path, name):
    self.log_lines.append('loadScript ' + name)
    if self.refuse:
        return -1
    with open(path, encoding='utf-8') as script:
        call = re.search(r'callDBus\("([^"]*)", "([^"]*)", "([^"]*)", "([^"]*)"', script.read())
    self.scripts[name] = call.groups()
    return len(self.scripts)


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='')
def start(self):
    self.log_lines.append('start')


@dbus.service.method(MAIN_IFACE, in_signature='s', out_signature='b')
def unloadScript(self, name):
    self.log_lines.append('unloadScript ' + name)
    return self.scripts.pop(name, None) is not None


@dbus.service.method(MOCK_IFACE, in_signature='sss', out_signature='')
def Activate(self, resource_class, resource_name, pid):
    '''A window got the focus: each script reports it, without waiting for the answer.'''
    for service, path, interface, method in self.scripts.values():
        proxy = self.connection.get_object(service, path, introspect=False)
        proxy.get_dbus_method(method, interface)(
            resource_class, resource_name, pid,
            reply_handler=lambda: self.log_lines.append('reported'),
            error_handler=lambda error: self.log_lines.append('report failed: %s' % error))


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='as')
def TakeLog(self):
    lines, self.log_lines = self.log_lines, []
    return dbus.Array(lines, signature='s')
