<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutViewerWidget</name>
    <message>
        <location filename="../src/tools/aboutviewerwidget.cpp" line="+59"/>
        <source>Open in browser</source>
        <translation>Im Browser öffnen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ArmorWidget</name>
    <message>
        <location filename="../src/ui/armorwidget.cpp" line="+60"/>
        <source>Material: </source>
        <translation>Material: </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Angle: </source>
        <translation>Winkel: </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>normalized</source>
        <translation>normalisiert</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Armor: </source>
        <translation>Panzerung: </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>effective</source>
        <translation>effektiv</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ricochet</source>
        <translation>Abpraller</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Free Travel: </source>
        <translation>Freie Strecke: </translation>
    </message>
</context>
<context>
    <name>CameraController</name>
    <message>
        <location filename="../src/render/cameracontroller.cpp" line="+301"/>
        <source>Save Camera File</source>
        <translation>Kameradatei speichern</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Could not open camera file.</source>
        <translation>Die Kameradatei konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Could not write camera file.</source>
        <translation>Die Kameradatei konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Open Camera File</source>
        <translation>Kameradatei öffnen</translation>
    </message>
</context>
<context>
    <name>CamoLoader</name>
    <message>
        <location filename="../src/tank/camoloader.cpp" line="+212"/>
        <source>Camo bake is only available in UnDamaged mode.</source>
        <translation>Das Backen der Tarnung ist nur im Modus „Unbeschädigt“ möglich.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>This tank is currently not supported by the camouflage baking system.</source>
        <translation>Dieser Panzer wird beim Backen der Tarnung zurzeit nicht unterstützt.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aborting!</source>
        <translation>Abbruch!</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Saving baked camo file: </source>
        <translation>Gebackene Tarnungsdatei wird gespeichert: </translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Saving baked camo file: Done</source>
        <translation>Gebackene Tarnungsdatei wird gespeichert: Fertig</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Failed to save camo bake file: </source>
        <translation>Gebackene Tarnungsdatei konnte nicht gespeichert werden: </translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The remaining files were not baked.</source>
        <translation>Die übrigen Dateien wurden nicht gebacken.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Camouflage bake export complete.</source>
        <translation>Export der gebackenen Tarnung abgeschlossen.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Camouflage bake export: nothing was written.</source>
        <translation>Export der gebackenen Tarnung: Es wurde nichts geschrieben.</translation>
    </message>
</context>
<context>
    <name>Database</name>
    <message>
        <location filename="../src/gamedata/database.cpp" line="+158"/>
        <source>Rebuilding database.</source>
        <translation>Datenbank wird neu aufgebaut.</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>Could not build the database.
Please check that your Brastel path is correct.</source>
        <translation>Die Datenbank konnte nicht aufgebaut werden.
Bitte prüfen Sie, ob Ihr Brastel-Pfad stimmt.</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Database rebuilt.</source>
        <translation>Datenbank neu aufgebaut.</translation>
    </message>
</context>
<context>
    <name>EditTextureUI</name>
    <message>
        <location filename="../src/tools/edittextureui.cpp" line="+40"/>
        <source>Diffuse</source>
        <translation>Diffus</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Specular</source>
        <translation>Glanz</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Normal</source>
        <translation>Normalen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Metallic</source>
        <translation>Metallisch</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Detail</source>
        <translation>Detail</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Exclusion</source>
        <translation>Ausschluss</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Select a texture</source>
        <translation>Textur auswählen</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>You must select a texture.</source>
        <translation>Sie müssen eine Textur auswählen.</translation>
    </message>
</context>
<context>
    <name>EditTextureUi</name>
    <message>
        <location filename="../src/tools/edittextureui.ui" line="+6"/>
        <source>Edit Texture</source>
        <translation>Textur bearbeiten</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>FindReplaceForm</name>
    <message>
        <location filename="../src/tools/findreplaceform.ui" line="+9"/>
        <source>Find and Replace</source>
        <translation>Suchen und Ersetzen</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>&amp;Find:</source>
        <translation>&amp;Suchen nach:</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>R&amp;eplace with:</source>
        <translation>&amp;Ersetzen durch:</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>D&amp;irection</source>
        <translation>&amp;Richtung</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>&amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>&amp;Options</source>
        <translation>O&amp;ptionen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>&amp;Case sensitive</source>
        <translation>&amp;Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&amp;Whole words only</source>
        <translation>Nur ganze &amp;Wörter</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>R&amp;egular Expression</source>
        <translation>Regulärer Aus&amp;druck</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>&amp;Find</source>
        <translation>Su&amp;chen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&amp;Close</source>
        <translation>Schl&amp;ießen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&amp;Replace</source>
        <translation>Erse&amp;tzen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Replace &amp;All</source>
        <translation>&amp;Alle ersetzen</translation>
    </message>
    <message>
        <location filename="../src/tools/findreplaceform.cpp" line="+123"/>
        <source>no match found</source>
        <translation>keine Übereinstimmung gefunden</translation>
    </message>
    <message numerus="yes">
        <location line="+49"/>
        <source>Replaced %n occurrence(s)</source>
        <translation>
            <numerusform>%n Stelle ersetzt</numerusform>
            <numerusform>%n Stellen ersetzt</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../src/ui/mainwindow.ui" line="+71"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Recent Tanks</source>
        <translation>Zuletzt geladene Panzer</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Main Toolbar</source>
        <translation>Hauptwerkzeugleiste</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Window Toolbar</source>
        <translation>Fensterwerkzeugleiste</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Tanks</source>
        <translation>Panzer</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Nations:</source>
        <translation>Nationen:</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Category:</source>
        <translation>Klasse:</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Tier:</source>
        <translation>Stufe:</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Filter:</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+1599"/>
        <source>Open Tank Directory</source>
        <translation>Panzerordner öffnen</translation>
    </message>
    <message>
        <location line="-1583"/>
        <location line="+1594"/>
        <source>Create Tank Directory</source>
        <translation>Panzerordner erstellen</translation>
    </message>
    <message>
        <location line="-1578"/>
        <source>Extract Textures</source>
        <translation>Texturen entpacken</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Edit Diffuse Texture</source>
        <translation>Diffuse Textur bearbeiten</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Generate UV Map</source>
        <translation>UV-Map erzeugen</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Export Tank Mesh</source>
        <translation>Panzermodell exportieren</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Scene Settings</source>
        <translation>Szeneneinstellungen</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Viewport Settings</source>
        <translation>Ansichtsfenster</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Viewport color:</source>
        <translation>Hintergrundfarbe:</translation>
    </message>
    <message>
        <location line="+26"/>
        <location line="+585"/>
        <location line="+33"/>
        <location line="+33"/>
        <location line="+33"/>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <location line="-677"/>
        <source>Ambient Light:</source>
        <translation>Umgebungslicht:</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Scene Set</source>
        <translation>Kulisse</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Basic Garage</source>
        <translation>Einfache Garage</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Premium Garage</source>
        <translation>Premium-Garage</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Hide Elements</source>
        <translation>Elemente ausblenden</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Hangar</source>
        <translation>Hangar</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+245"/>
        <source>Grid</source>
        <translation>Gitter</translation>
    </message>
    <message>
        <location line="-238"/>
        <source>Tank Info</source>
        <translation>Panzerinfo</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Render Stats</source>
        <translation>Renderstatistik</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Lighting</source>
        <translation>Beleuchtung</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Enabled with shadows</source>
        <translation>Ein, mit Schatten</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Disabled</source>
        <translation>Aus</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Enabled</source>
        <translation>Ein</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Save Settings</source>
        <translation>Einstellungen speichern</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Tank Options</source>
        <translation>Panzeroptionen</translation>
    </message>
    <message>
        <location line="+25"/>
        <location line="+186"/>
        <source>Turret:</source>
        <translation>Turm:</translation>
    </message>
    <message>
        <location line="-176"/>
        <location line="+212"/>
        <source>Gun:</source>
        <translation>Geschütz:</translation>
    </message>
    <message>
        <location line="-200"/>
        <source>Hide Geometry</source>
        <translation>Geometrie ausblenden</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Chassis</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Hull</source>
        <translation>Wanne</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Turret</source>
        <translation>Turm</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Gun</source>
        <translation>Geschütz</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Tank Mesh</source>
        <translation>Panzermodell</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Undamaged</source>
        <translation>Unbeschädigt</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Destroyed</source>
        <translation>Zerstört</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+1047"/>
        <source>Collision</source>
        <translation>Kollision</translation>
    </message>
    <message>
        <location line="-1037"/>
        <source>Texture Location</source>
        <translation>Texturquelle</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Mod folder</source>
        <translation>Mod-Ordner</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Pak File</source>
        <translation>Pak-Datei</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Texture Type</source>
        <translation>Texturart</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+454"/>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <location line="-434"/>
        <source>Rotate</source>
        <translation>Drehen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Tank:</source>
        <translation>Panzer:</translation>
    </message>
    <message>
        <location line="+29"/>
        <location line="+36"/>
        <location line="+36"/>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Camo</source>
        <translation>Tarnung</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Camo Tone</source>
        <translation>Tarnvariante</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Summer</source>
        <translation>Sommer</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Desert</source>
        <translation>Wüste</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Winter</source>
        <translation>Winter</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Export Camo Pattern</source>
        <translation>Tarnmuster exportieren</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Camo Overlay</source>
        <translation>Tarnung anzeigen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Enable</source>
        <translation>Ein</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Disable</source>
        <translation>Aus</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Colors</source>
        <translation>Farben</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Channel 1:</source>
        <translation>Kanal 1:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Channel 2:</source>
        <translation>Kanal 2:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Channel 3:</source>
        <translation>Kanal 3:</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Channel 4:</source>
        <translation>Kanal 4:</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Bake and Export</source>
        <translation>Backen und exportieren</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Camera Options</source>
        <translation>Kameraoptionen</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+481"/>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <location line="-473"/>
        <source>Perspective</source>
        <translation>Perspektivisch</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Orthographic</source>
        <translation>Orthografisch</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>View:</source>
        <translation>Ansicht:</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Top</source>
        <translation>Oben</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Bottom</source>
        <translation>Unten</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Front</source>
        <translation>Vorne</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Back</source>
        <translation>Hinten</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Camera Control</source>
        <translation>Kamerasteuerung</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Target:</source>
        <translation>Ziel:</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Rotation:</source>
        <translation>Drehung:</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Z</source>
        <translation>Z</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Auto Rotation</source>
        <translation>Automatisch drehen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>FOV:</source>
        <translation>Sichtfeld:</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Zoom Level:</source>
        <translation>Zoomstufe:</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Save View</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Load View</source>
        <translation>Laden</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Reset View</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Warnings</source>
        <translation>Warnungen</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Errors</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Armor</source>
        <translation>Panzerung</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Regular armor:</source>
        <translation>Hauptpanzerung:</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Spaced armor:</source>
        <translation>Schottpanzerung:</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Hide Spaced Armor</source>
        <translation>Schottpanzerung ausblenden</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Armor Inspector</source>
        <translation>Panzerungsprüfung</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Enable </source>
        <translation>Aktivieren </translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Shell Options</source>
        <translation>Geschossoptionen</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>AP</source>
        <translation>AP</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>APCR</source>
        <translation>APCR</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>HE</source>
        <translation>HE</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>HEAT</source>
        <translation>HEAT</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Calibre:</source>
        <translation>Kaliber:</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Normalization:</source>
        <translation>Normalisierung:</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Tank View</source>
        <translation>Panzeransicht</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Textured</source>
        <translation>Texturiert</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Results:</source>
        <translation>Ergebnisse:</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>About Qt...</source>
        <translation>Über Qt...</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>About Hullscope...</source>
        <translation>Über Hullscope...</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Preferences...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>F2</source>
        <translation>F2</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Save Camera View...</source>
        <translation>Kameraansicht speichern...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Load Camera View...</source>
        <translation>Kameraansicht laden...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>F4</source>
        <translation>F4</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Solid Mode</source>
        <translation>Flächendarstellung</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>F6</source>
        <translation>F6</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Wireframe Mode</source>
        <translation>Drahtgitterdarstellung</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>F7</source>
        <translation>F7</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Solid/Wireframe Mode</source>
        <translation>Flächen- und Drahtgitterdarstellung</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>F8</source>
        <translation>F8</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Shift+O</source>
        <translation>Shift+O</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Shift+N</source>
        <translation>Shift+N</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Extract Tank Textures</source>
        <translation>Panzertexturen entpacken</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Shift+E</source>
        <translation>Shift+E</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Edit Textures</source>
        <translation>Texturen bearbeiten</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Shift+T</source>
        <translation>Shift+T</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Generate UV Map...</source>
        <translation>UV-Map erzeugen...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Shift+U</source>
        <translation>Shift+U</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Hullscope Help...</source>
        <translation>Hullscope-Hilfe...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Take Screenshot</source>
        <translation>Screenshot aufnehmen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>F12</source>
        <translation>F12</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+3"/>
        <source>Reload Scene</source>
        <translation>Szene neu laden</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Backspace</source>
        <translation>Backspace</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Reset Camera View...</source>
        <translation>Kameraansicht zurücksetzen...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Reset Camera</source>
        <translation>Kamera zurücksetzen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+3"/>
        <source>Hide all Widgets</source>
        <translation>Alle Bedienfelder ausblenden</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Fullscreen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Toggle Fullscreen mode</source>
        <translation>Vollbildmodus ein- oder ausschalten</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+3"/>
        <source>Save Screenshot to file</source>
        <translation>Screenshot in Datei speichern</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Shift+F12</source>
        <translation>Shift+F12</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+3"/>
        <source>Open Screenshot Directory</source>
        <translation>Screenshot-Ordner öffnen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Visual Editor</source>
        <translation>Visual-Editor</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Open Visual Editor</source>
        <translation>Visual-Editor öffnen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Check for Updates...</source>
        <translation>Nach Aktualisierungen suchen...</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+3"/>
        <source>Screen Shot Form</source>
        <translation>Screenshot-Dialog</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ctrl+F12</source>
        <translation>Ctrl+F12</translation>
    </message>
    <message>
        <location filename="../src/ui/mainwindow.cpp" line="+355"/>
        <source>Failed to load tank: </source>
        <translation>Panzer konnte nicht geladen werden: </translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Auto Update has been disabled</source>
        <translation>Die automatische Aktualisierung wurde deaktiviert</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Reloading Scene.</source>
        <translation>Szene wird neu geladen.</translation>
    </message>
    <message>
        <location filename="../src/ui/mainwindow_preferences.cpp" line="+51"/>
        <source>Brastel path is empty, using default path.</source>
        <translation>Der Brastel-Pfad ist leer, der Standardpfad wird verwendet.</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>Brastel path does not appear to be valid. Please check Preferences again.</source>
        <translation>Der Brastel-Pfad scheint ungültig zu sein. Bitte prüfen Sie die Einstellungen erneut.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Application requires restart for settings to take effect.</source>
        <translation>Die Anwendung muss neu gestartet werden, damit die Einstellungen wirksam werden.</translation>
    </message>
    <message>
        <location filename="../src/ui/mainwindow_recent.cpp" line="+131"/>
        <source>Could not find tank: </source>
        <translation>Panzer nicht gefunden: </translation>
    </message>
    <message>
        <location line="+64"/>
        <source>Could not save window layout</source>
        <translation>Die Fensteranordnung konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Saved window layout</source>
        <translation>Fensteranordnung gespeichert</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Could not locate default.layout</source>
        <translation>default.layout wurde nicht gefunden</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Restored default layout</source>
        <translation>Standardanordnung wiederhergestellt</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Copied image to clipboard.</source>
        <translation>Bild in die Zwischenablage kopiert.</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Image saved ok.</source>
        <translation>Bild erfolgreich gespeichert.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Failed to save screenshot.</source>
        <translation>Der Screenshot konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <location filename="../src/ui/mainwindow_docks.cpp" line="+148"/>
        <source>Save Layout</source>
        <translation>Anordnung speichern</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Load default layout</source>
        <translation>Standardanordnung laden</translation>
    </message>
    <message>
        <location line="+78"/>
        <source>Settings saved.</source>
        <translation>Einstellungen gespeichert.</translation>
    </message>
    <message>
        <location filename="../src/ui/mainwindow_tankoptions.cpp" line="+322"/>
        <source>You must load a tank first.</source>
        <translation>Sie müssen zuerst einen Panzer laden.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>You must enable camouflage first.</source>
        <translation>Sie müssen zuerst die Tarnung aktivieren.</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Failed to find: </source>
        <translation>Nicht gefunden: </translation>
    </message>
    <message>
        <location line="+0"/>
        <source>in any zip archives.</source>
        <translation>(in keinem Zip-Archiv).</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Refused to write outside the mod folder: </source>
        <translation>Schreiben außerhalb des Mod-Ordners verweigert: </translation>
    </message>
    <message>
        <location line="+8"/>
        <source>WARNING! </source>
        <translation>WARNUNG! </translation>
    </message>
    <message>
        <location line="+1"/>
        <source> already exists.
Are you sure you want to overwrite this file?</source>
        <translation> existiert bereits.
Möchten Sie diese Datei wirklich überschreiben?</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Export completed.</source>
        <translation>Export abgeschlossen.</translation>
    </message>
    <message>
        <location filename="../src/ui/mainwindow_camo.cpp" line="+55"/>
        <source>You must select a mod folder in the application preferences.</source>
        <translation>Sie müssen in den Einstellungen einen Mod-Ordner auswählen.</translation>
    </message>
</context>
<context>
    <name>ObjExport</name>
    <message>
        <location filename="../src/render/objexport.cpp" line="+126"/>
        <source>Refused to write outside the mod folder: </source>
        <translation>Schreiben außerhalb des Mod-Ordners verweigert: </translation>
    </message>
</context>
<context>
    <name>PreferencesDialog</name>
    <message>
        <location filename="../src/ui/preferences.ui" line="+26"/>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>Paths</source>
        <translation>Pfade</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Renderer</source>
        <translation>Grafik</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Brastel Path: </source>
        <translation>Brastel-Pfad: </translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Mod Path: </source>
        <translation>Mod-Pfad: </translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Image Editor: </source>
        <translation>Bildbearbeitung: </translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Screenshots: </source>
        <translation>Screenshots: </translation>
    </message>
    <message>
        <location line="+28"/>
        <source>ScreenShots:</source>
        <translation>Screenshots:</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Background transparency:</source>
        <translation>Transparenter Hintergrund:</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+109"/>
        <location line="+77"/>
        <source>Disabled</source>
        <translation>Aus</translation>
    </message>
    <message>
        <location line="-181"/>
        <location line="+186"/>
        <source>Enabled</source>
        <translation>Ein</translation>
    </message>
    <message>
        <location line="-178"/>
        <source>Filename format:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tankname</source>
        <translation>Panzername</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Tankname_timestamp</source>
        <translation>Panzername_Zeit</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Camera Panning:</source>
        <translation>Kamera schwenken:</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Invert X</source>
        <translation>X umkehren</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Invert Y</source>
        <translation>Y umkehren</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Miscellaneous:</source>
        <translation>Sonstiges:</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Vertical tabs</source>
        <translation>Senkrechte Reiter</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Use non native file dialogs</source>
        <translation>Nicht die Dateidialoge des Systems verwenden</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Prompt to overwrite textures</source>
        <translation>Vor dem Überschreiben von Texturen fragen</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Anti-Aliasing:</source>
        <translation>Kantenglättung:</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Texture Filtering:</source>
        <translation>Texturfilterung:</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>VSync:</source>
        <translation>VSync:</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>ShadowMap Size:</source>
        <translation>Größe der Schattenkarte:</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Shadow Samples:</source>
        <translation>Schatten-Samples:</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../src/core/dialogs.cpp" line="+41"/>
        <location filename="../src/ui/preferences.cpp" line="+42"/>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/ui/preferences.cpp" line="+1"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Abort</source>
        <translation>Abbruch</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <location filename="../src/ui/startup.cpp" line="+82"/>
        <source>Fatal Error</source>
        <translation>Schwerer Fehler</translation>
    </message>
    <message>
        <location filename="../src/core/fatalerror.cpp" line="+66"/>
        <source>
Application will now close.</source>
        <translation>
Die Anwendung wird jetzt beendet.</translation>
    </message>
    <message>
        <location filename="../src/core/sysinfo.cpp" line="+55"/>
        <source>Brastel not found</source>
        <translation>Brastel nicht gefunden</translation>
    </message>
    <message>
        <location filename="../src/core/messagestrings.cpp" line="+6"/>
        <source>You must select a tank.</source>
        <translation>Sie müssen einen Panzer auswählen.</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/core/savefile.cpp" line="+283"/>
        <location filename="../src/ui/mainwindow_tankoptions.cpp" line="-339"/>
        <source>You must select a mod folder in the application preferences.</source>
        <translation>Sie müssen in den Einstellungen einen Mod-Ordner auswählen.</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/core/savefile.cpp" line="+15"/>
        <source>Failed to create directory</source>
        <translation>Ordner konnte nicht erstellt werden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Directory already exists.</source>
        <translation>Der Ordner existiert bereits.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed to extract textures</source>
        <translation>Texturen konnten nicht entpackt werden</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/ui/preferences.cpp" line="-11"/>
        <source>Open Directory</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/ui/preferences.cpp" line="+93"/>
        <source>Select a file</source>
        <translation>Datei auswählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update</source>
        <translation>Aktualisierung</translation>
    </message>
    <message>
        <location filename="../src/core/log.cpp" line="+43"/>
        <source>Could not create user directory,this is most likely a permissions issue.
Please check that you have sufficient write access to: </source>
        <translation>Der Benutzerordner konnte nicht erstellt werden, wahrscheinlich fehlen Zugriffsrechte.
Bitte prüfen Sie, ob Sie Schreibrechte haben für: </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Could not open log file,this is most likely a permissions issue.
Please check that you have sufficient write access to: </source>
        <translation>Die Protokolldatei konnte nicht geöffnet werden, wahrscheinlich fehlen Zugriffsrechte.
Bitte prüfen Sie, ob Sie Schreibrechte haben für: </translation>
    </message>
    <message>
        <location filename="../src/render/camobake.cpp" line="+202"/>
        <source>It lies outside the mod folder.</source>
        <translation>Sie liegt außerhalb des Mod-Ordners.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>WARNING! </source>
        <translation>WARNUNG! </translation>
    </message>
    <message>
        <location line="+1"/>
        <source> already exists.
Are you sure you want to overwrite this file?</source>
        <translation> existiert bereits.
Möchten Sie diese Datei wirklich überschreiben?</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+24"/>
        <source>The texture could not be rendered.</source>
        <translation>Die Textur konnte nicht gerendert werden.</translation>
    </message>
    <message>
        <location line="-10"/>
        <source>The game&apos;s texture is missing or has an unusable size.</source>
        <translation>Die Textur des Spiels fehlt oder hat eine unbrauchbare Größe.</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>The texture could not be compressed.</source>
        <translation>Die Textur konnte nicht komprimiert werden.</translation>
    </message>
</context>
<context>
    <name>RenderWidget</name>
    <message>
        <location filename="../src/render/overlayimage.cpp" line="+33"/>
        <source>Nation</source>
        <translation>Nation</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Category</source>
        <translation>Klasse</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tier</source>
        <translation>Stufe</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hit Points</source>
        <translation>Trefferpunkte</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Avg FPS: </source>
        <translation>FPS im Mittel: </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Frame Time(ms): </source>
        <translation>Bildzeit (ms): </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tank Triangle count: </source>
        <translation>Dreiecke des Panzers: </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Total Scene Triangle count: </source>
        <translation>Dreiecke der Szene gesamt: </translation>
    </message>
    <message>
        <location filename="../src/render/renderwidget.cpp" line="+340"/>
        <source>OpenGL 3.2 is required.</source>
        <translation>OpenGL 3.2 wird benötigt.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Failed to load OpenGL Functions.</source>
        <translation>Die OpenGL-Funktionen konnten nicht geladen werden.</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Shader initialization failed.</source>
        <translation>Die Shader konnten nicht initialisiert werden.</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <location filename="../src/core/savefile.cpp" line="-134"/>
        <source>The old contents could not be put back: %1 may be damaged.</source>
        <translation>Der alte Inhalt konnte nicht wiederhergestellt werden: %1 ist möglicherweise beschädigt.</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>Failed to open file for writing: </source>
        <translation>Datei konnte nicht zum Schreiben geöffnet werden: </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed to write file: </source>
        <translation>Datei konnte nicht geschrieben werden: </translation>
    </message>
</context>
<context>
    <name>ScreenShotForm</name>
    <message>
        <location filename="../src/tools/screenshotform.ui" line="+15"/>
        <source>Screenshot</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Save Settings</source>
        <translation>Einstellungen zum Speichern</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Quality:</source>
        <translation>Qualität:</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>High</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Load Preset:</source>
        <translation>Vorgabe laden:</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Max</source>
        <translation>Maximal</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Background transparency:</source>
        <translation>Transparenter Hintergrund:</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ScreenShotUI</name>
    <message>
        <location filename="../src/tools/screenshotui.cpp" line="+92"/>
        <source>Save Screenshot</source>
        <translation>Screenshot speichern</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Saving Screenshot</source>
        <translation>Screenshot wird gespeichert</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Screenshot save operation complete.</source>
        <translation>Der Screenshot wurde gespeichert.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Screenshot save operation failed.</source>
        <translation>Der Screenshot konnte nicht gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <location filename="../src/core/settings.cpp" line="+61"/>
        <source>Could not locate settings file, creating a new one.
The preferences dialog will now be shown, please make sure the Brastel path is correct.</source>
        <translation>Die Einstellungsdatei wurde nicht gefunden, eine neue wird angelegt.
Die Einstellungen werden jetzt angezeigt, bitte prüfen Sie, ob der Brastel-Pfad stimmt.</translation>
    </message>
    <message>
        <location line="+17"/>
        <location line="+95"/>
        <location line="+85"/>
        <source>Could not open settings file.</source>
        <translation>Die Einstellungsdatei konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <location line="-174"/>
        <source>Could not set XML content.</source>
        <translation>Der XML-Inhalt konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <location line="+90"/>
        <location line="+85"/>
        <source>Could not write settings file.</source>
        <translation>Die Einstellungsdatei konnte nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>TankListView</name>
    <message>
        <location filename="../src/ui/tanklistview.cpp" line="+63"/>
        <source>Context menu</source>
        <translation>Kontextmenü</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Create tank directory</source>
        <translation>Panzerordner erstellen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Extract all tank textures</source>
        <translation>Alle Panzertexturen entpacken</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open tank directory</source>
        <translation>Panzerordner öffnen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit tank textures</source>
        <translation>Panzertexturen bearbeiten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Generate UV Map</source>
        <translation>UV-Map erzeugen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Export tank mesh</source>
        <translation>Panzermodell exportieren</translation>
    </message>
    <message>
        <location line="+54"/>
        <source>You must select a mod folder in the application preferences.</source>
        <translation>Sie müssen in den Einstellungen einen Mod-Ordner auswählen.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>You must select a tank.</source>
        <translation>Sie müssen einen Panzer auswählen.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Failed to load tank: </source>
        <translation>Panzer konnte nicht geladen werden: </translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Failed to create directory</source>
        <translation>Ordner konnte nicht erstellt werden</translation>
    </message>
    <message>
        <location line="+25"/>
        <source> directory does not exist in the mod folder.
Would you like to create it?</source>
        <translation> hat keinen Ordner im Mod-Ordner.
Möchten Sie ihn erstellen?</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Directory already exists.</source>
        <translation>Der Ordner existiert bereits.</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Create directory completed.</source>
        <translation>Der Ordner wurde erstellt.</translation>
    </message>
    <message>
        <location line="+13"/>
        <location line="+1"/>
        <source>Failed to extract textures</source>
        <translation>Texturen konnten nicht entpackt werden</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Edit texture not available in collision mode.</source>
        <translation>Texturen können in der Kollisionsansicht nicht bearbeitet werden.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source> textures do not exist in the mod folder.
Would you like to extract them?</source>
        <translation> hat keine Texturen im Mod-Ordner.
Möchten Sie sie entpacken?</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Failed to export tank: </source>
        <translation>Panzer konnte nicht exportiert werden: </translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Export tank completed.</source>
        <translation>Export des Panzers abgeschlossen.</translation>
    </message>
</context>
<context>
    <name>TankLoader</name>
    <message>
        <location filename="../src/tank/tankloader.cpp" line="+239"/>
        <source>Loading </source>
        <translation>Lade </translation>
    </message>
    <message>
        <location line="+0"/>
        <source> Tank: </source>
        <translation> Panzer: </translation>
    </message>
    <message>
        <location line="+154"/>
        <source> loaded in: </source>
        <translation> geladen in: </translation>
    </message>
    <message>
        <location line="+0"/>
        <source> seconds</source>
        <translation> Sekunden</translation>
    </message>
    <message>
        <location line="+277"/>
        <source>Extracting texture files</source>
        <translation>Texturdateien werden entpackt</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>WARNING! </source>
        <translation>WARNUNG! </translation>
    </message>
    <message>
        <location line="+1"/>
        <source> already exists.
Are you sure you want to overwrite this file?</source>
        <translation> existiert bereits.
Möchten Sie diese Datei wirklich überschreiben?</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Extraction completed.</source>
        <translation>Entpacken abgeschlossen.</translation>
    </message>
</context>
<context>
    <name>TankScene</name>
    <message>
        <location filename="../src/tank/tankscene.cpp" line="+219"/>
        <source>Scene Reload done.</source>
        <translation>Szene neu geladen.</translation>
    </message>
</context>
<context>
    <name>UpdateCheck</name>
    <message>
        <location filename="../src/tools/updatecheck.ui" line="+8"/>
        <location filename="../src/tools/updatecheck.cpp" line="+24"/>
        <source>Update</source>
        <translation>Aktualisierung</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>New Version Available!</source>
        <translation>Neue Version verfügbar!</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Lastest Version:</source>
        <translation>Neueste Version:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Installed Version:</source>
        <translation>Installierte Version:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Url:</source>
        <translation>URL:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Notes:</source>
        <translation>Hinweise:</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../src/tools/updatecheck.cpp" line="+499"/>
        <source>There was a network error when checking for updates.</source>
        <translation>Bei der Suche nach Aktualisierungen ist ein Netzwerkfehler aufgetreten.</translation>
    </message>
    <message>
        <location line="+57"/>
        <source>You are running the latest version.</source>
        <translation>Sie verwenden die neueste Version.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The was a problem determining the correct version.</source>
        <translation>Beim Ermitteln der aktuellen Version ist ein Problem aufgetreten.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Click here for download</source>
        <translation>Hier klicken zum Herunterladen</translation>
    </message>
</context>
<context>
    <name>UvGenerateForm</name>
    <message>
        <location filename="../src/tools/uvgenerateform.ui" line="+8"/>
        <source>Generete UV Map</source>
        <translation>UV-Map erzeugen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Generate Settings</source>
        <translation>Einstellungen zum Erzeugen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Brush Colour:</source>
        <translation>Linienfarbe:</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+3"/>
        <location line="+3"/>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <location line="-5"/>
        <source>Fill Colour:</source>
        <translation>Füllfarbe:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Background Colour:</source>
        <translation>Hintergrundfarbe:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Line Width:</source>
        <translation>Linienbreite:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Save Settings</source>
        <translation>Einstellungen zum Speichern</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save Fromat:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>TIFF</source>
        <translation>TIFF</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>SVG</source>
        <translation>SVG</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resolution:</source>
        <translation>Auflösung:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>x1</source>
        <translation>x1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>x2</source>
        <translation>x2</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>x3</source>
        <translation>x3</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>x4</source>
        <translation>x4</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Generate Preview</source>
        <translation>Vorschau erzeugen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save All</source>
        <translation>Alle speichern</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save Active</source>
        <translation>Aktive speichern</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>UvGenerateUI</name>
    <message>
        <location filename="../src/tools/uvgenerateui.cpp" line="+208"/>
        <location line="+10"/>
        <location line="+17"/>
        <location line="+51"/>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <location line="-78"/>
        <source>Could not match texture name.</source>
        <translation>Der Texturname konnte nicht zugeordnet werden.</translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+17"/>
        <source>You must generate a UV Map first.</source>
        <translation>Sie müssen zuerst eine UV-Map erzeugen.</translation>
    </message>
    <message>
        <location line="-12"/>
        <location line="+30"/>
        <source>UV Map save operation complete.</source>
        <translation>Die UV-Map wurde gespeichert.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Save UV Map</source>
        <translation>UV-Map speichern</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Saving UV Map</source>
        <translation>UV-Map wird gespeichert</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Failed to generate UV map for texuture.</source>
        <translation>Die UV-Map für die Textur konnte nicht erzeugt werden.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Cannot read the size of %1</source>
        <translation>Die Größe von %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Hullscope SVG Generator</source>
        <translation>Hullscope-SVG-Generator</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cannot paint the UV map</source>
        <translation>Die UV-Map kann nicht gezeichnet werden</translation>
    </message>
</context>
<context>
    <name>VisualEditWidget</name>
    <message>
        <location filename="../src/tools/visualeditwidget.cpp" line="+111"/>
        <source>You must select a mod folder in the application preferences.</source>
        <translation>Sie müssen in den Einstellungen einen Mod-Ordner auswählen.</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Failed to open file for writing: </source>
        <translation>Datei konnte nicht zum Schreiben geöffnet werden: </translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Visual file saved ok.</source>
        <translation>Visual-Datei erfolgreich gespeichert.</translation>
    </message>
</context>
<context>
    <name>VisualEditorWidget</name>
    <message>
        <location filename="../src/tools/visualeditorwidget.ui" line="+12"/>
        <source>Visual Editor</source>
        <translation>Visual-Editor</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Chassis Visual</source>
        <translation>Laufwerk-Visual</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+148"/>
        <location line="+148"/>
        <location line="+148"/>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <location line="-427"/>
        <location line="+148"/>
        <location line="+148"/>
        <location line="+148"/>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <location line="-427"/>
        <location line="+148"/>
        <location line="+148"/>
        <location line="+148"/>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <location line="-427"/>
        <location line="+148"/>
        <location line="+148"/>
        <location line="+148"/>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <location line="-427"/>
        <location line="+148"/>
        <location line="+148"/>
        <location line="+148"/>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <location line="-427"/>
        <location line="+148"/>
        <location line="+148"/>
        <location line="+148"/>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <location line="-427"/>
        <location line="+148"/>
        <location line="+148"/>
        <location line="+148"/>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <location line="-434"/>
        <location line="+148"/>
        <location line="+148"/>
        <location line="+148"/>
        <source>Ctrl+F</source>
        <translation>Ctrl+F</translation>
    </message>
    <message>
        <location line="-416"/>
        <source>Hull Visual</source>
        <translation>Wannen-Visual</translation>
    </message>
    <message>
        <location line="+148"/>
        <source>Turret Visual</source>
        <translation>Turm-Visual</translation>
    </message>
    <message>
        <location line="+148"/>
        <source>Gun Visual</source>
        <translation>Geschütz-Visual</translation>
    </message>
</context>
<context>
    <name>aboutDialog</name>
    <message>
        <location filename="../src/tools/aboutdialog.ui" line="+7"/>
        <source>About Hullscope</source>
        <translation>Über Hullscope</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>background-image: url(:/icons/Hullscope_ico_128.png);</source>
        <translation>background-image: url(:/icons/Hullscope_ico_128.png);</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>www:</source>
        <translation>www:</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+2"/>
        <location line="+2"/>
        <location line="+2"/>
        <location line="+4"/>
        <location line="+2"/>
        <location line="+2"/>
        <location line="+9"/>
        <location line="+2"/>
        <location line="+2"/>
        <location line="+2"/>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <location line="-28"/>
        <location line="+23"/>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <location line="-21"/>
        <source>Brastel Version:</source>
        <translation>Brastel-Version:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Build:</source>
        <translation>Build:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Translations</source>
        <translation>Übersetzungen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Russian:</source>
        <translation>Russisch:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Malaysian:</source>
        <translation>Malaiisch:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Portuguese:</source>
        <translation>Portugiesisch:</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>License</source>
        <translation>Lizenz</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>OpenGL</source>
        <translation>OpenGL</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Renderer:</source>
        <translation>Renderer:</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Vendor:</source>
        <translation>Hersteller:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GLSL:</source>
        <translation>GLSL:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Extensions:</source>
        <translation>Erweiterungen:</translation>
    </message>
</context>
</TS>
