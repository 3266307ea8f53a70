"""The texts the scenario player shows from its step rows (Game/Data/Scenario/Rows/ScenarioStepTable.tsv):
a speaker line's text and speaker name ("<id>_text", "<id>_name"), a narration or staged line's
text ("<id>_text") and a message box step's text ("<id>_scenario_msg", scene_wait), in English,
Japanese and German, written into the language table's prefab between this generator's two section
lines (Samples/Game/Scenes/resources/UI/Localization.prefab). The lines are the prologue's, in row
order: the rows' speakers, their commands between them (walks, markers, items waited for, the
joins and summons) and the chapter ends set what each line says. A speaker's name follows its
row's actor; the player's avatar is named by the player's own name ("{name}"). Run it by hand
after the scenario's rows change and commit the table; it fails if a row has no line or a line no
row, or if a key is already in the table outside its section."""
import os

import language
from rows import ROOT

STEPS = os.path.join(ROOT, "Game", "Data", "Scenario", "Rows", "ScenarioStepTable.tsv")
BEGIN = "# --- The scenario's lines (written by Tools/MasterData/gen/ScenarioTexts.py) ---"
END = "# --- End of the scenario's lines ---"

# The speakers by the rows' actor text (MasterTexts: kPlayerActor is "player_avatar").
NAMES = {
    "player_avatar": ("{name}", "{name}", "{name}"),
    "hero": ("Kai", "カイ", "Kai"),
    "elder": ("Elder Maren", "マレン長老", "Älteste Maren"),
    "captain": ("Captain Brisa", "ブリーザ船長", "Kapitänin Brisa"),
    "knight": ("Sir Aldric", "騎士アルドリック", "Ritter Aldric"),
}

# Every shown line in row order: (English, Japanese, German). "|" starts a new page.
LINES = [
    # Episode 1: the castaway on Gull Isle.
    ("Long ago the Skyward Bell kept the storms away from the isles.", "はるか昔、天空の鐘が島々を嵐から守っていた。",
     "Einst hielt die Himmelsglocke die Stürme von den Inseln fern."),
    ("One night the bell fell silent.", "ある夜、その鐘が鳴りやんだ。", "Eines Nachts verstummte die Glocke."),
    ("Far below the cliffs a traveller lay on the shore.", "崖のはるか下、浜辺にひとりの旅人が倒れていた。",
     "Tief unter den Klippen lag ein Reisender am Strand."),
    ("The tide had carried them a long way.", "潮に運ばれ、遠くから流れ着いたのだ。",
     "Die Flut hatte ihn weit getragen."),
    ("Someone came running down the cliff path.", "崖の小道を誰かが駆け下りてくる。",
     "Jemand kam den Klippenpfad herabgerannt."),
    ("Hey! Wake up!", "ねえ！起きて！", "Hey! Wach auf!"),
    ("Where... am I?", "ここは……どこ？", "Wo... bin ich?"),
    ("You are on Gull Isle. I am Kai. I found you on the sand.", "ここはカモメ島。ぼくはカイ。砂浜で君を見つけたんだ。",
     "Du bist auf der Möweninsel. Ich bin Kai. Ich habe dich im Sand gefunden."),
    ("Can you stand? The village is just up the hill.", "立てる？村はこの丘のすぐ上だよ。",
     "Kannst du stehen? Das Dorf liegt gleich oben am Hügel."),
    ("I think so. Thank you Kai.", "たぶん大丈夫。ありがとう、カイ。", "Ich glaube schon. Danke Kai."),
    ("Kai! Bring our guest up here. Slowly now.", "カイ！お客さんをこちらへ。ゆっくりね。",
     "Kai! Bring unseren Gast herauf. Langsam."),
    ("That is Elder Maren. She looks after all of us.", "あれはマレン長老。村のみんなの面倒を見てくれてるんだ。",
     "Das ist die Älteste Maren. Sie kümmert sich um uns alle."),
    ("What should I call you?", "君の名前は？", "Wie soll ich dich nennen?"),
    ("{name}? That is a good name.", "{name}？いい名前だね。", "{name}? Ein guter Name."),
    ("It is the one thing I still remember.", "覚えているのは名前だけなんだ。", "Das ist das Einzige woran ich mich erinnere."),
    ("A castaway? The sea gives back what the storm takes.", "漂流者かい？嵐が奪ったものは海が返してくれるのさ。",
     "Ein Schiffbrüchiger? Das Meer gibt zurück was der Sturm nimmt."),
    ("Captain Brisa! Your ship made it through?", "ブリーザ船長！船は無事だったの？",
     "Kapitänin Brisa! Dein Schiff hat es geschafft?"),
    ("She sails the only ship that still leaves the harbour.", "今も港を出られる船は、船長の船だけなんだ。",
     "Sie segelt das einzige Schiff das noch aus dem Hafen fährt."),
    ("Since the bell went quiet the storms never stop.", "鐘が鳴らなくなってから、嵐がずっとやまないんだ。",
     "Seit die Glocke schweigt hören die Stürme nicht mehr auf."),
    ("What bell?", "鐘って？", "Welche Glocke?"),
    ("The Skyward Bell on the summit. It has not rung for a month.", "山頂の天空の鐘だ。もうひと月も鳴っていない。",
     "Die Himmelsglocke auf dem Gipfel. Sie hat seit einem Monat nicht geläutet."),
    ("Sir Aldric guards the road to the summit.", "アルドリックさんは山頂への道を守る騎士なんだ。",
     "Ritter Aldric bewacht den Weg zum Gipfel."),
    ("Nobody has been allowed up there since.", "あれから誰も山に登らせてもらえない。",
     "Seitdem darf niemand mehr hinauf."),
    ("Not even me. And I know every path on this island.", "ぼくでさえね。島の道なら全部知ってるのに。",
     "Nicht einmal ich. Dabei kenne ich jeden Pfad der Insel."),
    ("Why has nobody gone up to ring it?", "どうして誰も鳴らしに行かないの？",
     "Warum ist niemand hinaufgegangen um sie zu läuten?"),
    ("Because the road is full of monsters now.", "道が魔物だらけになってしまったからだよ。",
     "Weil der Weg jetzt voller Ungeheuer ist."),
    ("They came down from the ruins when the bell fell silent.", "鐘が鳴りやんだとき、遺跡から降りてきたんだ。",
     "Sie kamen aus den Ruinen herab als die Glocke verstummte."),
    ("But I am not afraid of them.", "でも、ぼくは怖くなんかない。", "Aber ich habe keine Angst vor ihnen."),
    ("With a little help I could reach the top.", "少し手を貸してもらえれば、頂上まで行けるはずさ。",
     "Mit ein wenig Hilfe käme ich bis nach oben."),
    ("Then I will help you.", "じゃあ、わたしが手伝うよ。", "Dann helfe ich dir."),
    ("Brave words from someone half drowned this morning.", "今朝溺れかけてたわりに威勢がいいね。",
     "Mutige Worte für jemanden der heute Morgen fast ertrunken wäre."),
    ("Do not listen to her. She says that to everyone.", "気にしないで。船長は誰にでもそう言うんだ。",
     "Hör nicht auf sie. Das sagt sie zu jedem."),
    ("First we should get you some supplies.", "まずは支度をしなくちゃ。", "Zuerst brauchst du etwas Ausrüstung."),
    ("The village has what we need.", "必要なものは村にそろってるよ。", "Im Dorf gibt es alles was wir brauchen."),
    ("Lead the way.", "案内して。", "Geh voran."),
    ("Stay on the marked paths. Both of you.", "印のある道から外れるな。二人ともだ。",
     "Bleibt auf den markierten Wegen. Alle beide."),
    ("We will! Probably.", "わかってるって！たぶんね。", "Machen wir! Wahrscheinlich."),
    ("Follow me. The village gate is this way.", "ついてきて。村の門はこっちだよ。",
     "Folge mir. Das Dorftor liegt hier entlang."),
    ("Tap the ground where you want to walk.", "歩きたい場所の地面をタップしてね。",
     "Tippe auf den Boden wohin du gehen willst."),
    ("Like this?", "こう？", "So?"),
    ("Good. You walk steadily for a castaway.", "よろしい。漂流者にしてはしっかりした足取りだね。",
     "Gut. Für einen Schiffbrüchigen gehst du sicher."),
    ("The chest by the gate holds an old potion.", "門のそばの宝箱に古い薬が入ってるんだ。",
     "In der Truhe am Tor liegt ein alter Trank."),
    ("Take it. You will need it more than we do.", "持っていって。ぼくたちより君に必要だよ。",
     "Nimm ihn. Du brauchst ihn mehr als wir."),
    ("The monsters do not care how tired you are.", "魔物はこっちが疲れてても待ってくれないからね。",
     "Den Ungeheuern ist egal wie müde du bist."),
    ("Have you fought them before?", "魔物と戦ったことはあるの？", "Hast du schon gegen sie gekämpft?"),
    ("Everyone on this island has. Some of us even won.", "この島の者ならみんなあるさ。勝った者もいる。",
     "Jeder auf dieser Insel. Manche haben sogar gewonnen."),
    ("I won twice! Almost three times.", "ぼくは二回勝ったよ！三回目もほとんど勝ちだった。",
     "Ich habe zweimal gewonnen! Fast dreimal."),
    ("Come on. Before it gets dark.", "さあ行こう。暗くなる前に。", "Komm. Bevor es dunkel wird."),
    ("Listen. Did you hear that?", "待って。今の聞こえた？", "Horch. Hast du das gehört?"),
    ("The ground is shaking.", "地面が揺れてる。", "Der Boden bebt."),
    ("Another tremor. They grow stronger every day.", "また揺れか。日ごとに強くなっている。",
     "Wieder ein Beben. Sie werden jeden Tag stärker."),
    ("It is coming from the summit.", "山頂のほうからだ。", "Es kommt vom Gipfel."),
    ("The bell keeps the mountain quiet too.", "鐘は山も静めてくれてたんだ。", "Die Glocke hält auch den Berg ruhig."),
    ("That is what the old songs say anyway.", "古い歌ではそう言われてる。", "So heißt es jedenfalls in den alten Liedern."),
    ("Then we should hurry.", "それなら急がないと。", "Dann sollten wir uns beeilen."),
    ("Go carefully children. The mountain is restless.", "気をつけてお行き。山が荒れているからね。",
     "Seid vorsichtig Kinder. Der Berg ist unruhig."),
    ("We will be back before supper!", "夕飯までには戻るよ！", "Zum Abendessen sind wir zurück!"),
    ("The ground trembles under your feet.", "足元の地面が激しく揺れている。", "Der Boden zittert unter deinen Füßen."),
    ("The tremor passes. The path to the village is open.", "揺れがおさまった。村への道が開けている。",
     "Das Beben vergeht. Der Weg zum Dorf ist frei."),
    ("That was close. Let us go.", "危なかった。行こう。", "Das war knapp. Gehen wir."),
    ("Walk to the marker to reach the village gate.", "目印まで歩いて村の門へ向かおう。",
     "Geh zur Markierung um das Dorftor zu erreichen."),
    ("Someone is waiting on the forest path.", "森の小道で誰かが待っている。", "Auf dem Waldpfad wartet jemand."),
    ("Aria joined the party.", "アリアが仲間に加わった。", "Aria schließt sich der Gruppe an."),
    ("Aria! You came after all.", "アリア！やっぱり来てくれたんだね。", "Aria! Du bist doch gekommen."),
    ("A friend of yours?", "友だち？", "Eine Freundin von dir?"),
    ("The best archer on the island. Do not tell her I said so.", "島一番の弓使いさ。あたしが褒めてたなんて言うんじゃないよ。",
     "Die beste Bogenschützin der Insel. Sag ihr nicht dass ich das gesagt habe."),
    ("The forest path leads to the old ruins.", "森の小道は古い遺跡につながってるんだ。",
     "Der Waldpfad führt zu den alten Ruinen."),
    ("Aria knows the way better than I do.", "アリアはぼくより道に詳しいよ。", "Aria kennt den Weg besser als ich."),
    ("Stay close to her bow.", "アリアの弓から離れないでね。", "Bleib nah bei ihrem Bogen."),
    ("I will.", "わかった。", "Mache ich."),
    ("Watch for the glowing ore in the ruins. It draws the monsters.", "遺跡の光る鉱石に気をつけろ。魔物を引き寄せる。",
     "Achtet auf das leuchtende Erz in den Ruinen. Es lockt die Ungeheuer an."),
    ("Then we pick it up first!", "じゃあ先に拾っちゃおう！", "Dann heben wir es zuerst auf!"),
    ("Find the ore hidden along the forest path.", "森の小道に隠された鉱石を探そう。",
     "Finde das Erz das am Waldpfad versteckt liegt."),
    ("Got it! It is still warm.", "見つけた！まだ温かいよ。", "Hab es! Es ist noch warm."),
    ("Elder Maren will know what it is.", "マレン長老なら何かわかるはずだ。", "Die Älteste Maren weiß sicher was es ist."),
    ("It is humming.", "鳴ってる……", "Es summt."),
    ("Bell ore. The bell was cast from it long ago.", "鐘の鉱石だね。昔、鐘はこれで鋳造されたんだよ。",
     "Glockenerz. Aus ihm wurde die Glocke vor langer Zeit gegossen."),
    ("Then the bell can be mended!", "じゃあ鐘を直せるんだ！", "Dann kann man die Glocke reparieren!"),
    ("You found a piece of bell ore.", "鐘の鉱石のかけらを手に入れた。", "Du hast ein Stück Glockenerz gefunden."),
    ("Kai joined the party.", "カイが仲間に加わった。", "Kai schließt sich der Gruppe an."),
    ("The ruins. Nobody has lived here for a hundred years.", "遺跡だ。もう百年も誰も住んでいないんだって。",
     "Die Ruinen. Seit hundert Jahren lebt hier niemand mehr."),
    ("Mind the broken stairs.", "崩れた階段に気をつけて。", "Vorsicht auf der kaputten Treppe."),
    ("Something moved over there.", "あそこで何か動いた。", "Dort drüben hat sich etwas bewegt."),
    ("Only the wind. Or a monster. Usually a monster.", "風だろう。それか魔物。たいていは魔物さ。",
     "Nur der Wind. Oder ein Ungeheuer. Meistens ein Ungeheuer."),
    ("Very helpful Captain.", "すごく助かるよ、船長。", "Sehr hilfreich Kapitänin."),
    ("The elder is waiting at the old gate.", "長老が古い門で待ってる。", "Die Älteste wartet am alten Tor."),
    ("Let us meet her there.", "そこで合流しよう。", "Treffen wir sie dort."),
    ("Meet Elder Maren at the old gate.", "古い門でマレン長老と合流しよう。", "Triff die Älteste Maren am alten Tor."),
    ("The road to the castle is open.", "城への道が開けた。", "Der Weg zur Burg ist frei."),
    ("Is that the castle?", "あれがお城？", "Ist das die Burg?"),
    ("What is left of it. The summit road starts behind its walls.", "その残骸だ。山頂への道はあの城壁の向こうから始まる。",
     "Was von ihr übrig ist. Der Gipfelweg beginnt hinter ihren Mauern."),
    ("Sir Aldric! You came to help us?", "アルドリックさん！助けに来てくれたの？", "Ritter Aldric! Du hilfst uns?"),
    ("I thought you were guarding the road.", "道を守ってるんだと思ってた。", "Ich dachte du bewachst den Weg."),
    ("Or are you guarding us now?", "それとも、今はぼくたちを守ってくれてるの？", "Oder bewachst du jetzt uns?"),
    ("We could use a sword.", "剣があると心強いね。", "Ein Schwert können wir gebrauchen."),
    ("Aldric has sworn to see the bell ring again. As have I.", "アルドリックは鐘をもう一度鳴らすと誓ったのさ。わたしもね。",
     "Aldric hat geschworen die Glocke wieder läuten zu hören. Ich auch."),
    ("Then we go together.", "じゃあ、みんなで行こう。", "Dann gehen wir zusammen."),
    ("The castle gate is locked though.", "でも城の門は閉まってるよ。", "Aber das Burgtor ist verschlossen."),
    ("There must be another way in.", "ほかに入り口があるはずだ。", "Es muss einen anderen Weg hinein geben."),
    ("What about the old well?", "古い井戸はどう？", "Was ist mit dem alten Brunnen?"),
    ("The well runs down to the sea caves. My crew used it once.", "あの井戸は海の洞窟に通じてる。昔うちの船員が使ったもんさ。",
     "Der Brunnen führt hinab zu den Meereshöhlen. Meine Mannschaft hat ihn einmal benutzt."),
    ("Captain! You never told me that.", "船長！そんなの初めて聞いたよ。", "Kapitänin! Das hast du mir nie erzählt."),
    ("Were you smugglers?", "まさか密輸してたの？", "Wart ihr Schmuggler?"),
    ("Never mind. I do not want to know.", "やっぱりいい。聞かないでおく。", "Egal. Ich will es nicht wissen."),
    ("The well it is.", "じゃあ井戸で決まりだね。", "Also der Brunnen."),
    ("I will go first. Stay behind my shield.", "わたしが先に行く。盾の後ろにいろ。",
     "Ich gehe zuerst. Bleibt hinter meinem Schild."),
    ("Fine. But I get to go second.", "わかった。でも二番目はぼくね。", "Gut. Aber ich bin Zweiter."),
    ("It is dark down here.", "ここ、暗いね。", "Hier unten ist es dunkel."),
    ("And it smells like old fish.", "それに古い魚のにおいがする。", "Und es riecht nach altem Fisch."),
    ("I can see light ahead.", "前に明かりが見える。", "Da vorne ist Licht."),
    ("That is the castle cellar. We are under the walls now.", "城の地下室だね。もう城壁の下まで来たよ。",
     "Das ist der Burgkeller. Wir sind jetzt unter den Mauern."),
    ("We did it!", "やった！", "Geschafft!"),
    ("Quiet steps now. Something lives in the great hall.", "ここからは静かに。大広間に何かいる。",
     "Jetzt leise. Im großen Saal lebt etwas."),
    ("Over there. By the throne.", "あそこ。玉座のそば。", "Dort drüben. Beim Thron."),
    ("A monster?", "魔物？", "Ein Ungeheuer?"),
    ("A big one. Sleeping on the summit key I would bet.", "でかいやつだね。きっと山頂の鍵の上で寝てるのさ。",
     "Ein großes. Es schläft bestimmt auf dem Gipfelschlüssel."),
    ("Then we wake it up.", "じゃあ起こしてやろう。", "Dann wecken wir es."),
    ("Ready when you are.", "いつでもいいよ。", "Bereit wenn du es bist."),
    ("On three. One. Two.", "三つ数えたら。いち、に……", "Auf drei. Eins. Zwei."),
    ("Three!", "さん！", "Drei!"),
    ("Forward!", "進め！", "Vorwärts!"),
    ("It is waking up!", "起きたよ！", "Es wacht auf!"),
    ("Hold your ground. Strike together.", "踏みとどまって。みんなで攻撃するんだ。",
     "Haltet stand. Schlagt gemeinsam zu."),
    ("Aim for its legs!", "足を狙いな！", "Zielt auf die Beine!"),
    ("Now!", "今だ！", "Jetzt!"),
    ("It falls. Well fought.", "倒れたな。見事な戦いだった。", "Es fällt. Gut gekämpft."),
    ("The key is ours. The summit road is open.", "鍵は手に入った。山頂への道が開くよ。",
     "Der Schlüssel gehört uns. Der Gipfelweg ist offen."),
    ("The summit key turned with a groan of old iron.", "山頂の鍵は、古い鉄のきしむ音とともに回った。",
     "Der Gipfelschlüssel drehte sich mit dem Ächzen alten Eisens."),
    ("Beyond the gate the road climbed into the clouds.", "門の向こうでは、道が雲の中へと続いていた。",
     "Hinter dem Tor stieg der Weg in die Wolken."),
    ("The party made ready for the long climb.", "一行は長い登りに備えて支度を整えた。",
     "Die Gruppe machte sich für den langen Aufstieg bereit."),
    ("Onward!", "いざ、出発！", "Vorwärts!"),
    ("And so the climb to the bell began.", "こうして、鐘を目指す登山が始まった。",
     "Und so begann der Aufstieg zur Glocke."),
    # Episode 2: the summit road and the bell.
    ("The Summit Road", "山頂への道", "Der Gipfelweg"),
    ("The wind is rising. We should not linger.", "風が強くなってきた。のんびりしてられないよ。",
     "Der Wind frischt auf. Wir sollten nicht trödeln."),
    ("The bell tower is past the next ridge.", "鐘楼は次の尾根の向こうだ。", "Der Glockenturm liegt hinter dem nächsten Grat."),
    ("I can see it!", "見えた！", "Ich sehe ihn!"),
    ("The bell hangs cracked. The ore will mend it.", "鐘はひびが入ったままだ。あの鉱石で直せるよ。",
     "Die Glocke hängt mit einem Riss. Das Erz wird sie heilen."),
    ("If we live long enough to get there.", "そこまで生きてたどり着ければね。", "Wenn wir lange genug leben um hinzukommen."),
    ("Something waits on the ridge.", "尾根で何かが待ち構えている。", "Auf dem Grat wartet etwas."),
    ("The warden of the summit. It will not let us pass.", "山頂の番人だよ。通してはくれないだろうね。",
     "Der Wächter des Gipfels. Er lässt uns nicht vorbei."),
    ("Then we fight it.", "なら戦うまで。", "Dann kämpfen wir."),
    ("I like this one. Stubborn like me.", "気に入ったよ。あたしに似て頑固だ。", "Die gefällt mir. Stur wie ich."),
    ("Spread out. Do not give it one target.", "散開しろ。狙いを一つに絞らせるな。", "Verteilt euch. Gebt ihm kein einzelnes Ziel."),
    ("I will keep you standing. Go.", "倒れないよう支えるからね。お行き。", "Ich halte euch auf den Beinen. Los."),
    ("Here it comes!", "来るよ！", "Da kommt es!"),
    ("Kai! Stay behind me!", "カイ！わたしの後ろに！", "Kai! Bleib hinter mir!"),
    ("Its hide is like stone.", "あの皮は石のように硬い。", "Seine Haut ist wie Stein."),
    ("Strike where the ore glows.", "鉱石が光っているところを狙うんだよ。", "Schlagt dort zu wo das Erz leuchtet."),
    ("I see it. On its chest!", "見えた。胸のところだ！", "Ich sehe es. Auf seiner Brust!"),
    ("Again!", "もう一度！", "Noch einmal!"),
    ("It is slowing down.", "動きが鈍ってきた。", "Es wird langsamer."),
    ("Keep going. Do not let it rest.", "その調子。休ませるんじゃないよ。", "Weiter so. Lasst es nicht ruhen."),
    ("One more blow should do it.", "あと一撃ってところだね。", "Noch ein Schlag sollte reichen."),
    ("Together!", "一斉に！", "Gemeinsam!"),
    ("It is fleeing to the peak.", "頂上へ逃げていくよ。", "Es flieht zum Gipfel."),
    ("After it!", "追いかけよう！", "Hinterher!"),
    ("No. Let it go. The bell comes first.", "いや、放っておきな。鐘が先だ。", "Nein. Lass es. Die Glocke geht vor."),
    ("She is right. The tower is close.", "船長の言う通りだ。塔はすぐそこだ。", "Sie hat recht. Der Turm ist nah."),
    ("Let me see to your wounds before we climb.", "登る前に傷の手当てをさせておくれ。",
     "Lasst mich eure Wunden versorgen bevor wir steigen."),
    ("Quickly then. The storm is coming back.", "手早くね。嵐が戻ってくる。", "Dann schnell. Der Sturm kehrt zurück."),
    ("I can hear the wind in the tower.", "塔の中で風が鳴ってる。", "Ich höre den Wind im Turm."),
    ("Then the bell is still there.", "ならば鐘はまだそこにある。", "Dann hängt die Glocke noch dort."),
    ("Up the stairs. Carefully.", "階段を上ろう。慎重にね。", "Die Treppe hinauf. Vorsichtig."),
    ("You reached the foot of the bell tower.", "鐘楼のふもとにたどり着いた。", "Ihr habt den Fuß des Glockenturms erreicht."),
    ("Who is that on the stairs?", "階段にいるのは誰だい？", "Wer ist das auf der Treppe?"),
    ("A rival seeker. He wants the bell ore for himself.", "鐘の鉱石を狙う者だ。独り占めするつもりだろう。",
     "Ein rivalisierender Sucher. Er will das Glockenerz für sich."),
    ("He brought monsters with him!", "魔物を連れてきてる！", "Er hat Ungeheuer mitgebracht!"),
    ("He called them. The ore answers him too.", "呼び寄せたんだよ。鉱石はあの者にも応えるからね。",
     "Er hat sie gerufen. Das Erz antwortet auch ihm."),
    ("Then we take it back from him.", "だったら取り返すまでさ。", "Dann nehmen wir es ihm wieder ab."),
    ("More of them. Hold the line.", "まだ来るぞ。持ちこたえろ。", "Noch mehr. Haltet die Stellung."),
    ("Stay together. Do not let them split us up.", "離れないで。分断されないようにね。",
     "Bleibt zusammen. Lasst euch nicht trennen."),
    ("They keep coming!", "次から次へと来る！", "Sie kommen immer weiter!"),
    ("So do we.", "こっちも負けてないよ。", "Wir auch."),
    ("Strike down the one who calls them.", "呼び寄せている者を倒せ。", "Schlagt den nieder der sie ruft."),
    ("His hold on the ore is weakening.", "鉱石への力が弱まってきているよ。", "Sein Griff um das Erz wird schwächer."),
    ("Last wave. I can feel it.", "これが最後の波だね。わかるよ。", "Die letzte Welle. Ich spüre es."),
    ("Let us finish this.", "終わらせよう。", "Bringen wir es zu Ende."),
    ("For the isles!", "島々のために！", "Für die Inseln!"),
    ("Now. While he is alone.", "今だよ。ひとりになった隙に。", "Jetzt. Solange er allein ist."),
    ("He is running!", "逃げていくよ！", "Er rennt weg!"),
    ("Let him run. The tower is ours.", "逃がしてやれ。塔は我々のものだ。", "Lass ihn laufen. Der Turm gehört uns."),
    ("The rival fled down the mountain.", "ライバルは山を駆け下りて逃げていった。", "Der Rivale floh den Berg hinab."),
    ("The bell. At last.", "鐘だ。ようやく……", "Die Glocke. Endlich."),
    ("It is bigger than I thought.", "思ってたよりでかいね。", "Sie ist größer als ich dachte."),
    ("Set the ore in the crack. Both pieces.", "鉱石をひびにはめるんだ。二つともな。",
     "Setzt das Erz in den Riss. Beide Stücke."),
    ("Set the bell ore in the crack of the bell.", "鐘のひびに鐘の鉱石をはめよう。",
     "Setze das Glockenerz in den Riss der Glocke."),
    ("The ore is glowing. The crack is closing.", "鉱石が光ってる。ひびがふさがっていくよ。",
     "Das Erz leuchtet. Der Riss schließt sich."),
    ("Look at that. Like it was never broken.", "見なよ。まるで一度も割れてなかったみたいだ。",
     "Sieh dir das an. Als wäre sie nie zerbrochen gewesen."),
    ("Someone has to ring it.", "誰かが鳴らさねばならん。", "Jemand muss sie läuten."),
    ("{name}. The sea brought you here for this.", "{name}。海はこのために君をここへ連れてきたんだよ。",
     "{name}. Das Meer hat dich dafür hergebracht."),
    ("Go on. Ring it loud enough for the whole harbour.", "さあ、港じゅうに聞こえるくらい鳴らしてやりな。",
     "Los. Läute sie laut genug für den ganzen Hafen."),
    ("We are all with you.", "我々がついている。", "Wir sind alle bei dir."),
    ("Pull the rope.", "綱をお引き。", "Zieh am Seil."),
    ("Ring it {name}!", "鳴らして、{name}！", "Läute sie {name}!"),
    ("Pull the rope to ring the bell.", "綱を引いて鐘を鳴らそう。", "Zieh am Seil um die Glocke zu läuten."),
    ("The bell rang out across the isles.", "鐘の音が島々に響きわたった。", "Die Glocke läutete über die Inseln."),
    ("The storms broke apart and the sun came through.|But far below someone was watching.",
     "嵐は裂け、陽の光が差しこんだ。|だが、はるか下で誰かがそれを見ていた。",
     "Die Stürme rissen auf und die Sonne brach durch.|Doch tief unten sah jemand zu."),
]


def steps():
    header, out = None, []
    for line in open(STEPS, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("#") or not line:
            continue
        fields = line.split("\t")
        if header is None:
            header = [f.split(":")[0] for f in fields]
            continue
        out.append(dict(zip(header, fields)))
    return out


def section(taken):
    out = [BEGIN,
           "# The scenario player's lines by step id: a speaker line's text and name, a narration or staged",
           "# line's text, a message box step's text (scene_wait); change the generator, then run it."]
    lines = iter(LINES)

    def add(key, texts):
        assert key not in taken, key + " is already in the table"
        for text in texts:
            assert "," not in text and '"' not in text, key
        name = "Scenario" + "".join(part.capitalize() for part in key.split("_"))
        out.append("%s Localization" % name)
        out.append('+ Game.LanguageTableRow row="%s,%s"' % (key, ",".join(texts)))

    for row in steps():
        command, sid = row["command"], row["id"]
        if command in ("$kMessageSpeaker", "$kMessageNarration", "$kMessageStaged"):
            line = next(lines, None)
            assert line is not None, "step %s has no line" % sid
            add(sid + "_text", line)
            if command == "$kMessageSpeaker":
                actor = "player_avatar" if row["actor"] == "$kPlayerActor" else row["actor"]
                add(sid + "_name", NAMES[actor])
        elif command == "$kCommand03":
            line = next(lines, None)
            assert line is not None, "step %s has no message" % sid
            add(sid + "_scenario_msg", line)
    assert next(lines, None) is None, "more lines than the steps show"
    out.append(END)
    return out


def main():
    lines = language.read()
    rows = section(set(language.outside(lines, BEGIN, END)))
    language.write_section(lines, BEGIN, END, rows)
    print("%d rows written" % ((len(rows) - 4) // 2))


main()
