// Started by Velmor.exe: the application is the module Velmor's root.
import Velmor

VelmorApp {}
